#include "framework/context.h"

#include <map>
#include <mutex>

namespace tq::framework {

class Context::State {
 public:
  std::mutex mu;
  std::mutex callback_mu;  // held while callbacks run
  bool done = false;
  int next_id = 0;
  std::map<int, std::function<void()>> callbacks;
  std::unique_ptr<Registration> parent_link;

  void Cancel() {
    std::map<int, std::function<void()>> to_call;
    {
      std::lock_guard lock(mu);
      if (done) return;
      done = true;
      to_call.swap(callbacks);
    }
    std::lock_guard running(callback_mu);
    for (auto& [id, fn] : to_call) fn();
  }
};

Context::Registration::~Registration() {
  if (!state_ || id_ < 0) return;
  {
    std::lock_guard lock(state_->mu);
    state_->callbacks.erase(id_);
  }
  // A cancel that took the callback before the erase may still be running it.
  std::lock_guard wait(state_->callback_mu);
}

Context Context::Background() {
  Context ctx;
  ctx.state_ = std::make_shared<State>();
  return ctx;
}

std::pair<Context, std::function<void()>> Context::WithCancel() const {
  Context child = Background();
  std::weak_ptr<State> weak = child.state_;
  if (state_) {
    child.state_->parent_link = OnDone([weak] {
      if (auto s = weak.lock()) s->Cancel();
    });
  }
  std::shared_ptr<State> state = child.state_;
  return {child, [state] { state->Cancel(); }};
}

bool Context::Done() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mu);
  return state_->done;
}

std::unique_ptr<Context::Registration> Context::OnDone(std::function<void()> fn) const {
  if (!state_) return std::make_unique<Registration>(nullptr, -1);
  std::unique_lock lock(state_->mu);
  if (state_->done) {
    lock.unlock();
    fn();
    return std::make_unique<Registration>(state_, -1);
  }
  const int id = state_->next_id++;
  state_->callbacks.emplace(id, std::move(fn));
  return std::make_unique<Registration>(state_, id);
}

}  // namespace tq::framework
