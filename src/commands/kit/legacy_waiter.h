// --async and the awaiting of the operation that a mutating call of an
// older-style command returns: the operation's response is the command's
// result, or nothing.
#pragma once

#include <google/protobuf/message.h>

#include <memory>
#include <utility>

#include "cli/flag_set.h"
#include "framework/context.h"
#include "framework/dependencies.h"
#include "framework/value.h"
#include "lib/errors/result.h"
#include "sdk/context.h"
#include "sdk/operation.h"

namespace tq::commands::kit {

using OperationResult = lib::errors::Result<sdk::operation::Operation>;

class Waiter {
 public:
  // `call_ctx` is the context the operation is polled with (the run's call
  // context; SyncContextOf gives it for a run's container).
  Waiter(framework::Context ctx, sdk::Context call_ctx, framework::Dependencies* deps, bool async,
         bool discard)
      : ctx_(std::move(ctx)),
        call_ctx_(std::move(call_ctx)),
        deps_(deps),
        async_(async),
        discard_(discard) {}

  // Takes a call's result as it comes. A call error comes back unchanged.
  // Under --async the value is the operation message (an output::Result of
  // one message of the schema's pool) and nothing is awaited. Otherwise the
  // operation is awaited with progress on the error stream ("sync operation:
  // %w" around the waiter's failure) and the value is its response (the same
  // kind of output::Result), or empty for none, for an empty message, or
  // under discard. An unreadable response: "reading operation response: %w".
  lib::errors::Result<framework::Value> Wait(OperationResult op) const;
  // The same with the response dropped.
  lib::errors::Result<framework::Value> WaitEmpty(OperationResult op) const;

  template <class M, class R>
  lib::errors::Result<framework::Value> Wait(
      lib::errors::Result<sdk::operation::TypedOperation<M, R>> op) const {
    return Wait(Untyped(std::move(op)));
  }
  template <class M, class R>
  lib::errors::Result<framework::Value> WaitEmpty(
      lib::errors::Result<sdk::operation::TypedOperation<M, R>> op) const {
    return WaitEmpty(Untyped(std::move(op)));
  }

  bool async() const { return async_; }
  bool discard() const { return discard_; }

 private:
  template <class M, class R>
  static OperationResult Untyped(lib::errors::Result<sdk::operation::TypedOperation<M, R>> op) {
    if (!op.ok()) return op.error();
    return op->Abstract();
  }
  lib::errors::Result<framework::Value> Await(OperationResult op, bool discard) const;

  framework::Context ctx_;
  sdk::Context call_ctx_;
  framework::Dependencies* deps_;
  bool async_;
  bool discard_;
};

// The call context of the run's container (its metadata travels with every
// call); the background context for other containers.
sdk::Context SyncContextOf(framework::Dependencies* deps);

class OperationSyncer {
 public:
  // Defines --async (off by default).
  void BindFlags(cli::FlagSet& fs);
  bool Async() const { return async_; }
  void SetAsync(bool on) { async_ = on; }
  // A waiter with the current --async and the response kept.
  Waiter Sync(const framework::Context& ctx, framework::Dependencies* deps) const;

 private:
  bool async_ = false;
};

}  // namespace tq::commands::kit
