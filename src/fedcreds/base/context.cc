#include "fedcreds/base/context.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace tq::fedcreds::base {

namespace errors = lib::errors;

// One mutex and condition variable for every context: waits are few and short.
namespace {
std::mutex& Mu() {
  static std::mutex mu;
  return mu;
}
std::condition_variable& Cv() {
  static std::condition_variable cv;
  return cv;
}
}  // namespace

struct Context::State {
  std::shared_ptr<State> parent;
  std::optional<Clock::time_point> deadline;
  bool canceled = false;  // guarded by Mu()
};

const errors::Error& Context::Canceled() {
  static const errors::Error err = errors::New("context canceled");
  return err;
}

const errors::Error& Context::DeadlineExceeded() {
  static const errors::Error err = errors::New("context deadline exceeded");
  return err;
}

Context Context::Background() { return Context(); }

std::pair<Context, std::function<void()>> Context::WithCancel() const {
  Context child;
  child.state_ = std::make_shared<State>();
  child.state_->parent = state_;
  std::weak_ptr<State> weak = child.state_;
  return {child, [weak] {
            if (auto s = weak.lock()) {
              std::lock_guard lock(Mu());
              s->canceled = true;
            }
            Cv().notify_all();
          }};
}

std::pair<Context, std::function<void()>> Context::WithTimeout(Clock::duration timeout) const {
  auto [child, cancel] = WithCancel();
  child.state_->deadline = Clock::now() + timeout;
  return {child, cancel};
}

errors::Error Context::Err() const {
  auto now = Clock::now();
  std::lock_guard lock(Mu());
  // The nearest ending wins: a cancel anywhere up the chain, or a passed deadline.
  errors::Error result;
  for (auto s = state_; s != nullptr; s = s->parent) {
    if (s->canceled) return Canceled();
    if (s->deadline && now >= *s->deadline) result = DeadlineExceeded();
  }
  return result;
}

errors::Error Context::Sleep(Clock::duration pause) const {
  auto until = Clock::now() + pause;
  for (auto s = state_; s != nullptr; s = s->parent) {
    if (s->deadline) until = std::min(until, *s->deadline);
  }
  {
    std::unique_lock lock(Mu());
    Cv().wait_until(lock, until, [&] {
      for (auto s = state_; s != nullptr; s = s->parent) {
        if (s->canceled) return true;
      }
      return false;
    });
  }
  return Err();
}

}  // namespace tq::fedcreds::base
