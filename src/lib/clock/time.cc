#include "lib/clock/time.h"

#include <limits>

namespace tq::lib::clock {
namespace {

// Nanoseconds since 1970 cannot reach year 1; the earliest representable
// instant stands for the zero time instead.
constexpr WallTime kZeroWall = WallTime::min();

Duration SaturatingSub(int64_t a, int64_t b) {
  int64_t d;
  if (__builtin_sub_overflow(a, b, &d)) {
    return Duration(b < 0 ? std::numeric_limits<int64_t>::max()
                          : std::numeric_limits<int64_t>::min());
  }
  return Duration(d);
}

}  // namespace

Time::Time() : wall_(kZeroWall) {}

Time Time::FromWall(WallTime wall) {
  Time t;
  t.wall_ = wall;
  return t;
}

Time Time::WithMonotonic(WallTime wall, Duration monotonic) {
  Time t;
  t.wall_ = wall;
  t.mono_ = monotonic;
  t.has_mono_ = true;
  return t;
}

bool Time::IsZero() const { return wall_ == kZeroWall; }

Duration Time::Sub(const Time& u) const {
  if (has_mono_ && u.has_mono_) return SaturatingSub(mono_.count(), u.mono_.count());
  return SaturatingSub(wall_.time_since_epoch().count(), u.wall_.time_since_epoch().count());
}

Time Time::Add(Duration d) const {
  Time t = *this;
  t.wall_ += d;
  if (t.has_mono_) t.mono_ += d;
  return t;
}

}  // namespace tq::lib::clock
