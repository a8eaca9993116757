// The rule language of the `value`, `length`, `size` and `bytes` options:
// "A-B", "<=N", "<N", ">=N", ">N", "N" and (for `value`) "a,b,c", with the
// fixed violation texts that each form produces.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq::lib::validate {

// Which option the text comes from; it picks the subject of the message.
enum class RuleOption { kValue, kLength, kSize, kBytes };

// What the numbers of the text are.
enum class NumberKind {
  kInteger,    // signed 64-bit decimal
  kFloat,      // decimal, compared as double
  kDuration,   // whole number with a unit "s", "m" or "h", held as seconds
  kTimestamp,  // YYYYMMDDTHHMMSS.NNNNNNNNN in UTC, held as nanoseconds since the epoch
};

// One parsed rule. Integers, seconds and nanoseconds are compared exactly as
// 128-bit numbers; floats as doubles, where a NaN passes every bound.
class RangeRule {
 public:
  // The rule of the text, or nullopt with *error set when the text is not a
  // rule of this option and kind.
  static std::optional<RangeRule> Parse(RuleOption option, NumberKind kind, std::string_view text,
                                        std::string* error);

  bool Holds(__int128 x) const;
  bool Holds(double x) const;

  // "Value must be in the range of 0 to 1000" and the like.
  const std::string& message() const { return message_; }

 private:
  enum class Form { kRange, kLessEqual, kLess, kGreaterEqual, kGreater, kEqual, kOneOf };

  template <typename T>
  bool HoldsIn(const std::vector<T>& bounds, T x) const;

  Form form_ = Form::kEqual;
  NumberKind kind_ = NumberKind::kInteger;
  std::vector<__int128> ints_;
  std::vector<double> floats_;
  std::string message_;
};

}  // namespace tq::lib::validate
