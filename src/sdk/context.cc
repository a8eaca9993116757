#include "sdk/context.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "lib/errors/status_error.h"

namespace tq::sdk {

namespace errs = lib::errors;

std::string FirstValue(const Metadata& md, std::string_view key) {
  auto it = md.find(std::string(key));
  return it == md.end() ? std::string() : it->second;
}

void SetValue(Metadata* md, std::string_view key, std::string value) {
  md->erase(std::string(key));
  md->emplace(std::string(key), std::move(value));
}

class Context::State {
 public:
  std::mutex mu;
  // Held while callbacks run, so that a registration outlives its callback.
  std::mutex callback_mu;
  std::condition_variable cv;
  errs::Error err;
  std::optional<Clock::time_point> deadline;
  std::vector<std::weak_ptr<State>> children;
  std::map<int, std::function<void()>> callbacks;
  int next_id = 0;

  errs::Error ErrLocked() const {
    if (err) return err;
    if (deadline && Clock::now() >= *deadline) return DeadlineExceeded();
    return {};
  }

  void Cancel(const errs::Error& why) {
    std::vector<std::weak_ptr<State>> children_copy;
    std::map<int, std::function<void()>> to_call;
    std::unique_lock<std::mutex> running;
    {
      std::lock_guard<std::mutex> lock(mu);
      if (err) return;
      err = why;
      children_copy.swap(children);
      to_call.swap(callbacks);
      running = std::unique_lock<std::mutex>(callback_mu);
    }
    cv.notify_all();
    for (auto& [id, fn] : to_call) fn();
    running.unlock();
    for (auto& weak : children_copy) {
      if (auto child = weak.lock()) child->Cancel(why);
    }
  }
};

Context::Registration::~Registration() {
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    state_->callbacks.erase(id_);
  }
  // A cancel that took the callback before the erase may still be running it.
  std::lock_guard<std::mutex> wait(state_->callback_mu);
}

errs::Error Context::Canceled() {
  static const errs::Error kErr = errs::New("context canceled");
  return kErr;
}

errs::Error Context::DeadlineExceeded() {
  static const errs::Error kErr = errs::New("context deadline exceeded");
  return kErr;
}

Context Context::Background() {
  Context ctx;
  ctx.state_ = std::make_shared<State>();
  return ctx;
}

std::pair<Context, std::function<void()>> Context::WithDeadline(Clock::time_point deadline) const {
  auto child = std::make_shared<State>();
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    child->err = state_->err;
    child->deadline = state_->deadline;
    if (!child->err) state_->children.push_back(child);
  }
  if (!child->deadline || deadline < *child->deadline) child->deadline = deadline;
  Context ctx;
  ctx.state_ = child;
  ctx.metadata_ = metadata_;
  return {ctx, [child] { child->Cancel(Canceled()); }};
}

std::pair<Context, std::function<void()>> Context::WithCancel() const {
  auto [ctx, cancel] = WithDeadline(Clock::time_point::max());
  std::lock_guard<std::mutex> lock(ctx.state_->mu);
  if (ctx.state_->deadline == Clock::time_point::max()) ctx.state_->deadline.reset();
  return {ctx, cancel};
}

std::pair<Context, std::function<void()>> Context::WithTimeout(Clock::duration timeout) const {
  return WithDeadline(Clock::now() + timeout);
}

Context Context::WithMetadata(std::string_view key, std::string value) const {
  Context ctx = *this;
  ctx.metadata_.emplace(std::string(key), std::move(value));
  return ctx;
}

errs::Error Context::Err() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->ErrLocked();
}

std::optional<Context::Clock::time_point> Context::Deadline() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->deadline;
}

errs::Error Context::Sleep(Clock::duration pause) const {
  auto until = Clock::now() + pause;
  std::unique_lock<std::mutex> lock(state_->mu);
  if (state_->deadline && *state_->deadline < until) {
    state_->cv.wait_until(lock, *state_->deadline, [&] { return static_cast<bool>(state_->err); });
    return state_->ErrLocked();
  }
  state_->cv.wait_until(lock, until, [&] { return static_cast<bool>(state_->err); });
  return state_->err;
}

std::unique_ptr<Context::Registration> Context::OnDone(std::function<void()> fn) const {
  std::unique_lock<std::mutex> lock(state_->mu);
  if (state_->err) {
    lock.unlock();
    fn();
    return std::make_unique<Registration>(state_, -1);
  }
  int id = state_->next_id++;
  state_->callbacks.emplace(id, std::move(fn));
  return std::make_unique<Registration>(state_, id);
}

errs::Error StatusErrorOfContext(const errs::Error& ctx_err) {
  if (!ctx_err) return {};
  auto code = errs::Is(ctx_err, Context::DeadlineExceeded()) ? errs::StatusCode::kDeadlineExceeded
                                                             : errs::StatusCode::kCanceled;
  return errs::NewStatusError(code, ctx_err.Text());
}

}  // namespace tq::sdk
