// A point in time as a clock gives it: the wall-clock reading for stamps and
// display, plus a monotonic reading that makes differences exact even when the
// wall clock is set.
#pragma once

#include <chrono>
#include <cstdint>

namespace tq::lib::clock {

using Duration = std::chrono::nanoseconds;
using WallTime = std::chrono::sys_time<std::chrono::nanoseconds>;

class Time {
 public:
  // The zero time (Go's time.Time{}); IsZero() is true and it is before every
  // other time. Its wall reading is the earliest one nanoseconds can hold
  // (in 1677), not Go's year 1.
  Time();
  // A time with a wall reading only.
  static Time FromWall(WallTime wall);
  // A time with both readings (what clocks return).
  static Time WithMonotonic(WallTime wall, Duration monotonic);

  WallTime Wall() const { return wall_; }
  bool HasMonotonic() const { return has_mono_; }
  bool IsZero() const;

  // t - u: by the monotonic readings when both have one, else by the wall
  // readings; saturates at the largest and smallest Duration, as Go's Sub.
  Duration Sub(const Time& u) const;
  // The time d later (both readings move).
  Time Add(Duration d) const;
  bool Before(const Time& u) const { return Sub(u).count() < 0; }
  bool After(const Time& u) const { return Sub(u).count() > 0; }
  bool Equal(const Time& u) const { return Sub(u).count() == 0; }

 private:
  WallTime wall_;
  Duration mono_{0};
  bool has_mono_ = false;
};

}  // namespace tq::lib::clock
