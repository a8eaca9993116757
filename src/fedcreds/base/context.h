// Cancellation and deadlines for the sign-in's blocking steps (lock waits,
// the callback wait, the confirmation pause). A Context is a cheap value;
// a derived context ends when its parent ends.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "lib/errors/errors.h"

namespace tq::fedcreds::base {

class Context {
 public:
  using Clock = std::chrono::steady_clock;

  // A context that never ends.
  static Context Background();

  // A child with its own cancel function.
  std::pair<Context, std::function<void()>> WithCancel() const;
  // A child that ends `timeout` from now (or earlier, with its parent).
  std::pair<Context, std::function<void()>> WithTimeout(Clock::duration timeout) const;

  // None while the context runs; Canceled() or DeadlineExceeded() once ended.
  lib::errors::Error Err() const;
  // Blocks for `pause` or until the context ends; the context's error then.
  lib::errors::Error Sleep(Clock::duration pause) const;

  // "context canceled" and "context deadline exceeded" (sentinels for Is).
  static const lib::errors::Error& Canceled();
  static const lib::errors::Error& DeadlineExceeded();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tq::fedcreds::base
