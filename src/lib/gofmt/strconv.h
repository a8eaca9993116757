// Go's strconv parsing: the syntax it accepts and the error texts users see, for example
// strconv.ParseInt: parsing "abc": invalid syntax.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/gofmt/parsed.h"

namespace tq::lib::gofmt {

// Signed integer in `base` (0: prefix 0x, 0o, 0b or a leading 0 chooses it, and underscores may
// separate digits) that fits in `bit_size` bits (0 means 64, the size of Go's int here).
Parsed<int64_t> ParseInt(std::string_view s, int base, int bit_size);
Parsed<uint64_t> ParseUint(std::string_view s, int base, int bit_size);
// Decimal int of 64 bits; errors name "Atoi".
Parsed<int64_t> Atoi(std::string_view s);
// Decimal or hexadecimal floating-point text, also inf, infinity and nan; `bit_size` 32 or 64.
Parsed<double> ParseFloat(std::string_view s, int bit_size);
// 1, t, T, TRUE, true, True, 0, f, F, FALSE, false, False.
Parsed<bool> ParseBool(std::string_view s);

}  // namespace tq::lib::gofmt
