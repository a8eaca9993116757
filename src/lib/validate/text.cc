#include "lib/validate/text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace tq::lib::validate {

namespace {

// Shortest round-trip digits of a finite double: sign, digits without a point,
// and the position of the decimal point relative to the first digit.
struct Digits {
  bool negative = false;
  std::string digits;  // "31536" for 3.1536e+07
  int point = 0;       // 8 for 3.1536e+07: value = 0.31536 * 10^8
};

Digits ShortestDigits(double value) {
  char buf[64];
  std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  Digits d;
  if (!s.empty() && s.front() == '-') {
    d.negative = true;
    s.remove_prefix(1);
  }
  size_t e = s.find('e');
  std::string_view mantissa = s.substr(0, e);
  for (char c : mantissa) {
    if (c != '.') d.digits.push_back(c);
  }
  int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
  d.point = exponent + 1;
  return d;
}

std::string Fixed(const Digits& d) {
  std::string out = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  if (d.point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.point), '0');
    out += d.digits;
  } else if (d.point >= n) {
    out += d.digits;
    out.append(static_cast<size_t>(d.point - n), '0');
  } else {
    out += d.digits.substr(0, static_cast<size_t>(d.point));
    out += '.';
    out += d.digits.substr(static_cast<size_t>(d.point));
  }
  return out;
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "+Inf" : "-Inf";
}

}  // namespace

size_t CountCodePoints(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t count = 0;
  size_t i = 0;
  while (i < n) {
    ++count;
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Length of the sequence and the allowed range of its second byte (the
    // ranges exclude overlong forms, surrogates and values above U+10FFFF).
    size_t size = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      size = 2;
    } else if (c == 0xE0) {
      size = 3, lo = 0xA0;
    } else if (c == 0xED) {
      size = 3, hi = 0x9F;
    } else if (c >= 0xE1 && c <= 0xEF) {
      size = 3;
    } else if (c == 0xF0) {
      size = 4, lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
      size = 4;
    } else if (c == 0xF4) {
      size = 4, hi = 0x8F;
    }
    bool valid = size != 0 && i + size <= n && p[i + 1] >= lo && p[i + 1] <= hi;
    for (size_t k = 2; valid && k < size; ++k) valid = p[i + k] >= 0x80 && p[i + k] <= 0xBF;
    i += valid ? size : 1;
  }
  return count;
}

std::string FormatFloatFixed(double value) {
  if (!std::isfinite(value)) return NonFinite(value);
  return Fixed(ShortestDigits(value));
}

std::string FormatFloatGeneral(double value) {
  if (!std::isfinite(value)) return NonFinite(value);
  Digits d = ShortestDigits(value);
  const int exponent = d.point - 1;
  if (value != 0 && (exponent < -4 || exponent >= 6)) {
    std::string out = d.negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1) {
      out += '.';
      out += d.digits.substr(1);
    }
    out += exponent < 0 ? "e-" : "e+";
    const int abs_exp = std::abs(exponent);
    if (abs_exp < 10) out += '0';
    out += std::to_string(abs_exp);
    return out;
  }
  return Fixed(d);
}

}  // namespace tq::lib::validate
