#include "lib/clock/clock.h"

#include <thread>

#include "lib/errors/panic.h"

namespace tq::lib::clock {

std::optional<Time> TimeChannel::Receive(std::stop_token stop) {
  std::unique_lock<std::mutex> lock(mu_);
  if (!cv_.wait(lock, stop, [&] { return value_.has_value(); })) return std::nullopt;
  std::optional<Time> t = value_;
  value_.reset();
  return t;
}

std::optional<Time> TimeChannel::TryReceive() {
  std::lock_guard<std::mutex> lock(mu_);
  std::optional<Time> t = value_;
  value_.reset();
  return t;
}

void TimeChannel::Send(Time t) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (value_.has_value()) return;
    value_ = t;
  }
  cv_.notify_all();
}

namespace {

using SteadyPoint = std::chrono::steady_clock::time_point;

Time RealNow() {
  const auto wall = std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
  const auto mono =
      std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
  return Time::WithMonotonic(WallTime(wall.time_since_epoch()), mono);
}

// The state of one real timer or ticker and the thread that waits for it. The
// thread holds a reference, so a handle destroyed from within its own
// callback can let the thread finish on its own.
class Core : public std::enable_shared_from_this<Core> {
 public:
  Core(Duration d, Duration period, std::function<void()> fn)
      : active_(true),
        deadline_(std::chrono::steady_clock::now() + d),
        period_(period),
        fn_(std::move(fn)) {}

  void Start() {
    // The thread begins by taking mu_, so it sees thread_ fully assigned.
    std::lock_guard<std::mutex> lock(mu_);
    thread_ = std::jthread([self = shared_from_this()](std::stop_token st) { self->Loop(st); });
  }

  // Stops the thread; waits for it unless called from it.
  void Shutdown() {
    thread_.request_stop();
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else if (thread_.joinable()) {
      thread_.join();
    }
  }

  bool Reset(Duration d, Duration period) {
    std::lock_guard<std::mutex> lock(mu_);
    const bool was = active_;
    active_ = true;
    deadline_ = std::chrono::steady_clock::now() + d;
    period_ = period;
    cv_.notify_all();
    return was;
  }

  bool Stop() {
    std::lock_guard<std::mutex> lock(mu_);
    const bool was = active_;
    active_ = false;
    cv_.notify_all();
    return was;
  }

  TimeChannel& channel() { return channel_; }

 private:
  void Loop(std::stop_token st) {
    std::unique_lock<std::mutex> lock(mu_);
    while (!st.stop_requested()) {
      if (!active_) {
        cv_.wait(lock, st, [&] { return active_; });
        continue;
      }
      const SteadyPoint deadline = deadline_;
      if (cv_.wait_until(lock, st, deadline, [&] { return !active_ || deadline_ != deadline; })) {
        continue;  // stopped or reset
      }
      if (st.stop_requested()) break;
      const SteadyPoint now = std::chrono::steady_clock::now();
      if (period_.count() > 0) {
        while (deadline_ <= now) deadline_ += period_;  // drop missed ticks
      } else {
        active_ = false;
      }
      std::function<void()> fn = fn_;
      lock.unlock();
      if (fn) {
        fn();
      } else {
        channel_.Send(RealNow());
      }
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable_any cv_;
  bool active_;
  SteadyPoint deadline_;
  Duration period_;
  std::function<void()> fn_;
  TimeChannel channel_;
  std::jthread thread_;
};

std::shared_ptr<Core> StartCore(Duration d, Duration period, std::function<void()> fn) {
  auto core = std::make_shared<Core>(d, period, std::move(fn));
  core->Start();
  return core;
}

class RealTimer final : public Timer {
 public:
  RealTimer(Duration d, std::function<void()> fn)
      : core_(StartCore(d, Duration(0), std::move(fn))) {}
  ~RealTimer() override { core_->Shutdown(); }
  TimeChannel& C() override { return core_->channel(); }
  bool Reset(Duration d) override { return core_->Reset(d, Duration(0)); }
  bool Stop() override { return core_->Stop(); }

 private:
  std::shared_ptr<Core> core_;
};

class RealTicker final : public Ticker {
 public:
  explicit RealTicker(Duration d) : core_(StartCore(d, d, nullptr)) {}
  ~RealTicker() override { core_->Shutdown(); }
  TimeChannel& C() override { return core_->channel(); }
  void Reset(Duration d) override {
    if (d.count() <= 0) errors::Panic("non-positive interval for Ticker.Reset");
    core_->Reset(d, d);
  }
  void Stop() override { core_->Stop(); }

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace

std::shared_ptr<TimeChannel> RealClock::After(Duration d) {
  // The channel keeps its timer alive; dropping the channel stops it.
  auto timer = std::make_shared<RealTimer>(d, nullptr);
  TimeChannel* channel = &timer->C();
  return std::shared_ptr<TimeChannel>(std::move(timer), channel);
}

std::unique_ptr<Timer> RealClock::AfterFunc(Duration d, std::function<void()> f) {
  return std::make_unique<RealTimer>(d, std::move(f));
}

std::unique_ptr<Ticker> RealClock::NewTicker(Duration d) {
  if (d.count() <= 0) errors::Panic("non-positive interval for NewTicker");
  return std::make_unique<RealTicker>(d);
}

std::unique_ptr<Timer> RealClock::NewTimer(Duration d) {
  return std::make_unique<RealTimer>(d, nullptr);
}

Time RealClock::Now() { return RealNow(); }

void RealClock::Sleep(Duration d) {
  if (d.count() > 0) std::this_thread::sleep_for(d);
}

}  // namespace tq::lib::clock
