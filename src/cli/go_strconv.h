// Number and boolean conversions with the syntax and the error texts users see in flag
// messages, for example: strconv.ParseInt: parsing "abc": invalid syntax.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tq::cli {

// The result of a conversion: the value and, on failure, the error text. As with the original
// conversions, a value out of range still carries the nearest representable value.
template <typename T>
struct Parsed {
  T value{};
  std::optional<std::string> error;
  bool ok() const { return !error.has_value(); }
};

// Signed integer in `base` (0: prefix 0x, 0o, 0b or a leading 0 chooses it, and underscores may
// separate digits) that fits in `bit_size` bits.
Parsed<int64_t> ParseInt(std::string_view s, int base, int bit_size);
Parsed<uint64_t> ParseUint(std::string_view s, int base, int bit_size);
// Decimal int of 32 bits; errors name "Atoi".
Parsed<int64_t> Atoi(std::string_view s);
// Decimal or hexadecimal floating-point text, also inf, infinity and nan; `bit_size` 32 or 64.
Parsed<double> ParseFloat(std::string_view s, int bit_size);
// 1, t, T, TRUE, true, True, 0, f, F, FALSE, false, False.
Parsed<bool> ParseBool(std::string_view s);

// Shortest text that reads back as the same value, in the %g style (1e+06, 0.5, NaN, +Inf).
std::string FormatFloat(double value, int bit_size);
// Fixed notation with six decimals (%f).
std::string FormatFloatFixed(double value);
inline std::string FormatBool(bool b) { return b ? "true" : "false"; }

}  // namespace tq::cli
