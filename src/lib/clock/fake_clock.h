// A clock for tests: time moves only when the test says so.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "lib/clock/clock.h"

namespace tq::lib::clock {

// Starts at `start` (wall) and stays there until Advance. Timers, tickers and
// sleepers that come due during an Advance fire in deadline order (ties in
// creation order), each seeing Now() equal to its deadline; AfterFunc
// callbacks run on the thread that calls Advance, before it returns. A timer
// due at the current time fires at the next Advance, Advance(0) included.
// The clock must outlive its timers and tickers.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(WallTime start = WallTime(std::chrono::seconds(1'700'000'000)));
  ~FakeClock() override;

  // Moves time forward by `d` (d >= 0) and fires what comes due.
  void Advance(Duration d);
  // Blocks until at least `n` timers, tickers and sleepers are pending: lets a
  // test wait for another thread to start waiting before it advances.
  void BlockUntilWaiters(size_t n);
  // The number of pending timers, tickers and sleepers.
  size_t Waiters();

  std::shared_ptr<TimeChannel> After(Duration d) override;
  std::unique_ptr<Timer> AfterFunc(Duration d, std::function<void()> f) override;
  std::unique_ptr<Ticker> NewTicker(Duration d) override;
  std::unique_ptr<Timer> NewTimer(Duration d) override;
  Time Now() override;
  // Blocks until the clock is advanced past `d` from now.
  void Sleep(Duration d) override;

 private:
  struct Waiter {
    uint64_t id = 0;
    bool active = true;
    Duration deadline{0};  // offset from the start
    Duration period{0};    // tickers only
    std::function<void()> fn;
    std::shared_ptr<TimeChannel> channel;
    bool one_shot_owner = false;  // After: dropped once fired
    bool fired = false;           // sleepers
  };
  class FakeTimer;
  class FakeTicker;

  std::shared_ptr<Waiter> AddWaiter(Duration d, Duration period, std::function<void()> fn,
                                    bool with_channel, bool one_shot_owner);
  void Remove(const std::shared_ptr<Waiter>& w);
  bool Reset(const std::shared_ptr<Waiter>& w, Duration d, Duration period);
  bool Stop(const std::shared_ptr<Waiter>& w);
  Time TimeAt(Duration offset) const;

  std::mutex mu_;
  std::condition_variable cv_;
  const WallTime start_;
  Duration now_{0};
  uint64_t next_id_ = 1;
  std::vector<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace tq::lib::clock
