// The source of time behind an interface, so that tests can supply their own:
// a real clock over the operating system and a fake one moved by hand.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "lib/clock/time.h"

namespace tq::lib::clock {

// The receiving side of a timer or ticker. It holds at most one undelivered
// time; a time that arrives while one is waiting is dropped (a slow reader of
// a ticker misses ticks instead of queueing them).
class TimeChannel {
 public:
  // Blocks until a time arrives; nullopt when `stop` is requested first.
  std::optional<Time> Receive(std::stop_token stop = {});
  // The waiting time, if any, without blocking.
  std::optional<Time> TryReceive();
  // Delivers `t` unless a time is already waiting (used by clocks).
  void Send(Time t);

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  std::optional<Time> value_;
};

// A one-shot timer. Destroying it stops it; for an AfterFunc timer it also
// waits for a call that is running (unless destroyed from within that call).
class Timer {
 public:
  virtual ~Timer() = default;
  // Where the time is delivered; an AfterFunc timer delivers nothing.
  virtual TimeChannel& C() = 0;
  // Restarts the timer to fire `d` from now; true when it was still pending.
  virtual bool Reset(Duration d) = 0;
  // True when this call stopped a pending timer.
  virtual bool Stop() = 0;
};

// Delivers the time every period until stopped or destroyed.
class Ticker {
 public:
  virtual ~Ticker() = default;
  virtual TimeChannel& C() = 0;
  // A new period (must be positive); the next tick comes one period from now.
  virtual void Reset(Duration d) = 0;
  virtual void Stop() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;

  // A channel that receives the time once, `d` from now.
  virtual std::shared_ptr<TimeChannel> After(Duration d) = 0;
  // Runs `f` on a thread of its own `d` from now, unless the timer is stopped
  // or destroyed first.
  virtual std::unique_ptr<Timer> AfterFunc(Duration d, std::function<void()> f) = 0;
  // A ticker with period `d`; a non-positive period is a programmer's error.
  virtual std::unique_ptr<Ticker> NewTicker(Duration d) = 0;
  // A timer that delivers the time once, `d` from now.
  virtual std::unique_ptr<Timer> NewTimer(Duration d) = 0;
  // The current time, with its monotonic reading.
  virtual Time Now() = 0;
  // Blocks the caller for `d` (not at all for d <= 0).
  virtual void Sleep(Duration d) = 0;

  // Time elapsed since `t`, and time left until `t`.
  Duration Since(const Time& t) { return Now().Sub(t); }
  Duration Until(const Time& t) { return t.Sub(Now()); }
};

// The operating system's clock: system time for the wall reading, the steady
// clock for the monotonic one, one thread per pending timer or ticker.
class RealClock final : public Clock {
 public:
  std::shared_ptr<TimeChannel> After(Duration d) override;
  std::unique_ptr<Timer> AfterFunc(Duration d, std::function<void()> f) override;
  std::unique_ptr<Ticker> NewTicker(Duration d) override;
  std::unique_ptr<Timer> NewTimer(Duration d) override;
  Time Now() override;
  void Sleep(Duration d) override;
};

}  // namespace tq::lib::clock
