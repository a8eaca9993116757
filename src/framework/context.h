// The run's context as the framework hands it to hooks, runners and the operation waiter:
// cancellation and callbacks when it ends. Its operations are those of the SDK's context
// (sdk/context.h), which is meant to take its place once the framework is wired to the SDK.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace tq::framework {

class Context {
 public:
  // A context that never ends.
  static Context Background();

  // A child with its own cancel function; cancelling the parent ends the child too.
  std::pair<Context, std::function<void()>> WithCancel() const;

  bool Done() const;

  // Calls `fn` once when the context ends (at once when it has ended); destroying the returned
  // handle removes the callback and waits for a call in progress.
  class Registration;
  std::unique_ptr<Registration> OnDone(std::function<void()> fn) const;

  class State;

 private:
  std::shared_ptr<State> state_;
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

}  // namespace tq::framework
