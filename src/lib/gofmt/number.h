// Go's spelling of numbers (strconv.FormatFloat, strconv.FormatInt).
#pragma once

#include <cstdint>
#include <string>

namespace tq::lib::gofmt {

// strconv.FormatFloat: `fmt` is 'e', 'E', 'f', 'g' or 'G'; `prec` is the number
// of digits after the point ('e', 'f') or of significant digits ('g'), -1 for
// the fewest digits that read back as the same value; `bit_size` is 32 or 64
// (32 rounds `v` to float first). 'g' with -1 uses the exponent form when the
// exponent is below -4 or at least 6 (at least `prec` with a precision):
// FormatFloat(2500000, 'g', -1) == "2.5e+06", FormatFloat(0.0001, 'g', -1) == "0.0001".
// NaN and infinities read "NaN", "+Inf", "-Inf". Another `fmt` gives "%" and it.
std::string FormatFloat(double v, char fmt, int prec, int bit_size = 64);

// Integers in base 2 to 36 with lower-case digits: FormatInt(-255, 16) == "-ff".
std::string FormatInt(int64_t v, int base = 10);
std::string FormatUint(uint64_t v, int base = 10);

}  // namespace tq::lib::gofmt
