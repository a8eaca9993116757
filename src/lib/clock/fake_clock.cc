#include "lib/clock/fake_clock.h"

#include <algorithm>

#include "lib/errors/panic.h"

namespace tq::lib::clock {

class FakeClock::FakeTimer final : public Timer {
 public:
  FakeTimer(FakeClock* clock, std::shared_ptr<Waiter> w) : clock_(clock), w_(std::move(w)) {}
  ~FakeTimer() override { clock_->Remove(w_); }
  TimeChannel& C() override { return *w_->channel; }
  bool Reset(Duration d) override { return clock_->Reset(w_, d, Duration(0)); }
  bool Stop() override { return clock_->Stop(w_); }

 private:
  FakeClock* clock_;
  std::shared_ptr<Waiter> w_;
};

class FakeClock::FakeTicker final : public Ticker {
 public:
  FakeTicker(FakeClock* clock, std::shared_ptr<Waiter> w) : clock_(clock), w_(std::move(w)) {}
  ~FakeTicker() override { clock_->Remove(w_); }
  TimeChannel& C() override { return *w_->channel; }
  void Reset(Duration d) override {
    if (d.count() <= 0) errors::Panic("non-positive interval for Ticker.Reset");
    clock_->Reset(w_, d, d);
  }
  void Stop() override { clock_->Stop(w_); }

 private:
  FakeClock* clock_;
  std::shared_ptr<Waiter> w_;
};

FakeClock::FakeClock(WallTime start) : start_(start) {}

FakeClock::~FakeClock() = default;

Time FakeClock::TimeAt(Duration offset) const {
  return Time::WithMonotonic(start_ + offset, offset);
}

Time FakeClock::Now() {
  std::lock_guard<std::mutex> lock(mu_);
  return TimeAt(now_);
}

std::shared_ptr<FakeClock::Waiter> FakeClock::AddWaiter(Duration d, Duration period,
                                                        std::function<void()> fn, bool with_channel,
                                                        bool one_shot_owner) {
  auto w = std::make_shared<Waiter>();
  w->one_shot_owner = one_shot_owner;
  w->fn = std::move(fn);
  if (with_channel) w->channel = std::make_shared<TimeChannel>();
  w->period = period;
  {
    std::lock_guard<std::mutex> lock(mu_);
    w->id = next_id_++;
    w->deadline = now_ + std::max(d, Duration(0));
    waiters_.push_back(w);
  }
  cv_.notify_all();
  return w;
}

void FakeClock::Remove(const std::shared_ptr<Waiter>& w) {
  std::lock_guard<std::mutex> lock(mu_);
  waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), w), waiters_.end());
}

bool FakeClock::Reset(const std::shared_ptr<Waiter>& w, Duration d, Duration period) {
  bool was;
  {
    std::lock_guard<std::mutex> lock(mu_);
    was = w->active;
    w->active = true;
    w->deadline = now_ + std::max(d, Duration(0));
    w->period = period;
  }
  cv_.notify_all();
  return was;
}

bool FakeClock::Stop(const std::shared_ptr<Waiter>& w) {
  std::lock_guard<std::mutex> lock(mu_);
  const bool was = w->active;
  w->active = false;
  return was;
}

void FakeClock::Advance(Duration d) {
  std::unique_lock<std::mutex> lock(mu_);
  const Duration target = now_ + std::max(d, Duration(0));
  while (true) {
    std::shared_ptr<Waiter> next;
    for (const std::shared_ptr<Waiter>& w : waiters_) {
      if (!w->active || w->deadline > target) continue;
      if (!next || w->deadline < next->deadline ||
          (w->deadline == next->deadline && w->id < next->id)) {
        next = w;
      }
    }
    if (!next) break;
    now_ = std::max(now_, next->deadline);
    const Time t = TimeAt(now_);
    if (next->period.count() > 0) {
      next->deadline += next->period;
    } else {
      next->active = false;
    }
    if (next->one_shot_owner) {
      waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), next), waiters_.end());
    }
    if (next->fn) {
      std::function<void()> fn = next->fn;
      lock.unlock();
      fn();
      lock.lock();
    } else if (next->channel) {
      next->channel->Send(t);
    } else {
      next->fired = true;  // a sleeper
      cv_.notify_all();
    }
  }
  now_ = target;
}

void FakeClock::BlockUntilWaiters(size_t n) {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [&] {
    return static_cast<size_t>(std::count_if(waiters_.begin(), waiters_.end(),
                                             [](const auto& w) { return w->active; })) >= n;
  });
}

size_t FakeClock::Waiters() {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<size_t>(
      std::count_if(waiters_.begin(), waiters_.end(), [](const auto& w) { return w->active; }));
}

std::shared_ptr<TimeChannel> FakeClock::After(Duration d) {
  return AddWaiter(d, Duration(0), nullptr, true, true)->channel;
}

std::unique_ptr<Timer> FakeClock::AfterFunc(Duration d, std::function<void()> f) {
  auto w = AddWaiter(d, Duration(0), std::move(f), true, false);
  return std::make_unique<FakeTimer>(this, std::move(w));
}

std::unique_ptr<Ticker> FakeClock::NewTicker(Duration d) {
  if (d.count() <= 0) errors::Panic("non-positive interval for NewTicker");
  return std::make_unique<FakeTicker>(this, AddWaiter(d, d, nullptr, true, false));
}

std::unique_ptr<Timer> FakeClock::NewTimer(Duration d) {
  return std::make_unique<FakeTimer>(this, AddWaiter(d, Duration(0), nullptr, true, false));
}

void FakeClock::Sleep(Duration d) {
  if (d.count() <= 0) return;
  std::shared_ptr<Waiter> w = AddWaiter(d, Duration(0), nullptr, false, false);
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [&] { return w->fired; });
  waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), w), waiters_.end());
}

}  // namespace tq::lib::clock
