// The context of SDK calls: cancellation, deadline and outgoing metadata.
//
// A Context is a cheap value. Derived contexts (WithCancel, WithTimeout,
// WithMetadata) share their parent's cancellation: cancelling a parent ends
// every context derived from it.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace tq::sdk {

// gRPC metadata: lower-case keys, several values per key in order.
using Metadata = std::multimap<std::string, std::string>;

// The first value under `key`, or empty.
std::string FirstValue(const Metadata& md, std::string_view key);
// Replaces every value under `key` with `value`.
void SetValue(Metadata* md, std::string_view key, std::string value);

class Context {
 public:
  using Clock = std::chrono::system_clock;

  // A context that never ends and carries no metadata.
  static Context Background();

  // A child with its own cancel function.
  std::pair<Context, std::function<void()>> WithCancel() const;
  // A child that ends at `deadline` (or earlier, with its parent).
  std::pair<Context, std::function<void()>> WithDeadline(Clock::time_point deadline) const;
  std::pair<Context, std::function<void()>> WithTimeout(Clock::duration timeout) const;
  // The same cancellation with `value` appended under `key` to the outgoing metadata.
  Context WithMetadata(std::string_view key, std::string value) const;

  // None while the context runs; a "context canceled" or "context deadline
  // exceeded" error once it has ended.
  lib::errors::Error Err() const;
  bool Done() const { return static_cast<bool>(Err()); }
  // The earliest deadline of this context and its parents.
  std::optional<Clock::time_point> Deadline() const;
  const Metadata& OutgoingMetadata() const { return metadata_; }

  // Sleeps for `pause` unless the context ends first; returns the context's
  // error when it did.
  lib::errors::Error Sleep(Clock::duration pause) const;

  // Calls `fn` once when the context ends (at once when it has ended). The
  // returned handle removes the callback when destroyed.
  class Registration;
  std::unique_ptr<Registration> OnDone(std::function<void()> fn) const;

  // The errors Err returns (sentinels for Is).
  static lib::errors::Error Canceled();
  static lib::errors::Error DeadlineExceeded();

  class State;

 private:
  std::shared_ptr<State> state_;
  Metadata metadata_;
};

class Context::Registration {
 public:
  Registration(std::shared_ptr<State> state, int id) : state_(std::move(state)), id_(id) {}
  ~Registration();
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  std::shared_ptr<State> state_;
  int id_;
};

// The gRPC status error for an ended context: Canceled or DeadlineExceeded
// with the context error's text.
lib::errors::Error StatusErrorOfContext(const lib::errors::Error& ctx_err);

}  // namespace tq::sdk
