// The --async switch of commands whose call returns an operation, and the
// operation waiter that honours it.
#pragma once

#include <vector>

#include "cli/flag_set.h"
#include "framework/context.h"
#include "framework/dependencies.h"
#include "framework/opwait.h"

namespace tq::commands::kit {

inline constexpr char kAsyncFlag[] = "async";
inline constexpr char kAsyncUsage[] =
    "Display information about the operation in progress, without waiting for the operation to "
    "complete.";

class Syncer {
 public:
  // Defines --async (a switch, off by default) over this syncer's value.
  void BindFlags(cli::FlagSet& fs, framework::Dependencies* deps = nullptr);

  // A waiter with `options` applied in order, then, under --async, the
  // asynchronous option last: such a waiter returns the operation's metadata
  // at once and polls nothing.
  framework::OperationWaiter Sync(const framework::Context& ctx, framework::Dependencies* deps,
                                  std::vector<framework::Option> options = {}) const;

  bool Async() const { return async_; }
  void SetAsync(bool on) { async_ = on; }
  // The storage runners bind --async to when they define the flag themselves.
  bool* async_target() { return &async_; }

 private:
  bool async_ = false;
};

}  // namespace tq::commands::kit
