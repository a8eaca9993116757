// Text measures and number spellings used by the validation messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tq::lib::validate {

// Number of Unicode code points of UTF-8 text; every byte that does not begin
// a complete, valid sequence counts as one.
size_t CountCodePoints(std::string_view text);

// The shortest decimal that reads back as the same double, in fixed notation
// without a trailing ".0": 1.5 -> "1.5", 2.0 -> "2", 2^63 -> "9223372036854776000".
std::string FormatFloatFixed(double value);

// The same digits in the general form: plain below one million, with an
// exponent of sign and at least two digits from there on (31536000 ->
// "3.1536e+07") and below 0.0001.
std::string FormatFloatGeneral(double value);

}  // namespace tq::lib::validate
