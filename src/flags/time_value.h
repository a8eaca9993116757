// The "time" flag value: one accepted layout, RFC 3339 for timestamps or
// 15:04:05 (hours, minutes, seconds) for a time of day.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/value.h"

namespace tq::flags {

class TimeValue final : public cli::Value {
 public:
  enum class Layout { kRfc3339, kTimeOfDay };
  explicit TimeValue(Layout layout) : layout_(layout) {}

  // The held instant (kRfc3339) or seconds since midnight plus nanos
  // (kTimeOfDay).
  void Reset(int64_t seconds, int32_t nanos) {
    seconds_ = seconds;
    nanos_ = nanos;
    has_ = true;
  }
  std::string String() const override;  // "" while nothing is held
  // Failure: "invalid time format `x` must be one of: `<layout>`".
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return "time"; }

  int64_t seconds() const { return seconds_; }
  int32_t nanos() const { return nanos_; }

 private:
  Layout layout_;
  bool has_ = false;
  int64_t seconds_ = 0;
  int32_t nanos_ = 0;
};

}  // namespace tq::flags
