#include "lib/gofmt/strconv.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "lib/gofmt/quote.h"

namespace tq::lib::gofmt {
namespace {

constexpr char kSyntax[] = "invalid syntax";
constexpr char kRange[] = "value out of range";

std::string NumError(std::string_view fn, std::string_view num, std::string_view what) {
  std::string out = "strconv.";
  out += fn;
  out += ": parsing ";
  out += Quote(num);
  out += ": ";
  out += what;
  return out;
}

char Lower(char c) { return static_cast<char>(c | ('x' - 'X')); }

// Underscores may only separate digits (after an optional sign and base prefix).
bool UnderscoreOk(std::string_view s) {
  char saw = '^';
  size_t i = 0;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0' &&
      (Lower(s[1]) == 'b' || Lower(s[1]) == 'o' || Lower(s[1]) == 'x')) {
    i = 2;
    saw = '0';
    hex = Lower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    if ((s[i] >= '0' && s[i] <= '9') || (hex && Lower(s[i]) >= 'a' && Lower(s[i]) <= 'f')) {
      saw = '0';
      continue;
    }
    if (s[i] == '_') {
      if (saw != '0') return false;
      saw = '_';
      continue;
    }
    if (saw == '_') return false;
    saw = '!';
  }
  return saw != '_';
}

enum class NumFailure { kNone, kSyntax, kRange, kBase };

struct RawUint {
  uint64_t value = 0;
  NumFailure failure = NumFailure::kNone;
};

RawUint ParseUintRaw(std::string_view s, int base, int bit_size) {
  RawUint r;
  if (s.empty()) {
    r.failure = NumFailure::kSyntax;
    return r;
  }
  const bool base0 = base == 0;
  const std::string_view s0 = s;
  if (base == 0) {
    base = 10;
    if (s[0] == '0') {
      if (s.size() >= 3 && Lower(s[1]) == 'b') {
        base = 2;
        s.remove_prefix(2);
      } else if (s.size() >= 3 && Lower(s[1]) == 'o') {
        base = 8;
        s.remove_prefix(2);
      } else if (s.size() >= 3 && Lower(s[1]) == 'x') {
        base = 16;
        s.remove_prefix(2);
      } else {
        base = 8;
        s.remove_prefix(1);
      }
    }
  } else if (base < 2 || base > 36) {
    r.failure = NumFailure::kBase;
    return r;
  }
  if (bit_size == 0) bit_size = 64;
  const uint64_t cutoff = std::numeric_limits<uint64_t>::max() / static_cast<uint64_t>(base) + 1;
  const uint64_t max_val =
      bit_size >= 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t{1} << bit_size) - 1;
  bool underscores = false;
  uint64_t n = 0;
  for (char c : s) {
    int d;
    if (c == '_' && base0) {
      underscores = true;
      continue;
    } else if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (Lower(c) >= 'a' && Lower(c) <= 'z') {
      d = Lower(c) - 'a' + 10;
    } else {
      r.failure = NumFailure::kSyntax;
      return r;
    }
    if (d >= base) {
      r.failure = NumFailure::kSyntax;
      return r;
    }
    if (n >= cutoff) {
      r.value = max_val;
      r.failure = NumFailure::kRange;
      return r;
    }
    n *= static_cast<uint64_t>(base);
    uint64_t n1 = n + static_cast<uint64_t>(d);
    if (n1 < n || n1 > max_val) {
      r.value = max_val;
      r.failure = NumFailure::kRange;
      return r;
    }
    n = n1;
  }
  if (underscores && !UnderscoreOk(s0)) {
    r.failure = NumFailure::kSyntax;
    return r;
  }
  r.value = n;
  return r;
}

std::string FailureText(NumFailure f, int base) {
  switch (f) {
    case NumFailure::kSyntax:
      return kSyntax;
    case NumFailure::kRange:
      return kRange;
    case NumFailure::kBase:
      return "invalid base " + std::to_string(base);
    case NumFailure::kNone:
      break;
  }
  return "";
}

Parsed<uint64_t> ParseUintNamed(std::string_view fn, std::string_view s, int base, int bit_size) {
  RawUint raw = ParseUintRaw(s, base, bit_size);
  Parsed<uint64_t> r;
  r.value = raw.value;
  if (raw.failure != NumFailure::kNone) r.error = NumError(fn, s, FailureText(raw.failure, base));
  return r;
}

Parsed<int64_t> ParseIntNamed(std::string_view fn, std::string_view s, int base, int bit_size) {
  Parsed<int64_t> r;
  if (s.empty()) {
    r.error = NumError(fn, s, kSyntax);
    return r;
  }
  const std::string_view s0 = s;
  bool neg = false;
  if (s[0] == '+') {
    s.remove_prefix(1);
  } else if (s[0] == '-') {
    neg = true;
    s.remove_prefix(1);
  }
  RawUint u = ParseUintRaw(s, base, bit_size);
  if (u.failure != NumFailure::kNone && u.failure != NumFailure::kRange) {
    r.error = NumError(fn, s0, FailureText(u.failure, base));
    return r;
  }
  if (bit_size == 0) bit_size = 64;
  const uint64_t cutoff = uint64_t{1} << (bit_size - 1);
  if (!neg && u.value >= cutoff) {
    r.value = static_cast<int64_t>(cutoff - 1);
    r.error = NumError(fn, s0, kRange);
    return r;
  }
  if (neg && u.value > cutoff) {
    r.value = -static_cast<int64_t>(cutoff - 1) - 1;
    r.error = NumError(fn, s0, kRange);
    return r;
  }
  r.value = neg ? static_cast<int64_t>(0 - u.value) : static_cast<int64_t>(u.value);
  return r;
}

size_t CommonPrefixLenIgnoreCase(std::string_view s, std::string_view prefix) {
  size_t n = std::min(s.size(), prefix.size());
  for (size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != prefix[i]) return i;
  }
  return n;
}

// inf, infinity (optionally signed) and nan, case-insensitive; returns the length consumed.
std::optional<std::pair<double, size_t>> Special(std::string_view s) {
  if (s.empty()) return std::nullopt;
  double sign = 1;
  size_t nsign = 0;
  if (s[0] == '+' || s[0] == '-') {
    if (s[0] == '-') sign = -1;
    nsign = 1;
    s.remove_prefix(1);
  } else if (s[0] == 'n' || s[0] == 'N') {
    if (CommonPrefixLenIgnoreCase(s, "nan") == 3) {
      return std::make_pair(std::numeric_limits<double>::quiet_NaN(), size_t{3});
    }
    return std::nullopt;
  }
  if (s.empty() || (s[0] != 'i' && s[0] != 'I')) return std::nullopt;
  size_t n = CommonPrefixLenIgnoreCase(s, "infinity");
  if (n > 3 && n < 8) n = 3;
  if (n == 3 || n == 8) {
    return std::make_pair(sign * std::numeric_limits<double>::infinity(), nsign + n);
  }
  return std::nullopt;
}

// Checks the floating-point literal syntax and returns it without underscores, ready for strtod.
std::optional<std::string> FloatLiteral(std::string_view s) {
  size_t i = 0;
  std::string out;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
  bool hex = false;
  if (i + 2 < s.size() && s[i] == '0' && Lower(s[i + 1]) == 'x') {
    hex = true;
    out += "0x";
    i += 2;
  }
  bool underscores = false, sawdot = false, sawdigits = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '_') {
      underscores = true;
      continue;
    }
    if (c == '.') {
      if (sawdot) break;
      sawdot = true;
      out += c;
      continue;
    }
    if ((c >= '0' && c <= '9') || (hex && Lower(c) >= 'a' && Lower(c) <= 'f')) {
      sawdigits = true;
      out += c;
      continue;
    }
    break;
  }
  if (!sawdigits) return std::nullopt;
  const char exp_char = hex ? 'p' : 'e';
  if (i < s.size() && Lower(s[i]) == exp_char) {
    out += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
    bool exp_digits = false;
    for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '_'); ++i) {
      if (s[i] == '_') {
        underscores = true;
        continue;
      }
      exp_digits = true;
      out += s[i];
    }
    if (!exp_digits) return std::nullopt;
  } else if (hex) {
    return std::nullopt;  // a hexadecimal mantissa needs a 'p' exponent
  }
  if (i != s.size()) return std::nullopt;
  if (underscores && !UnderscoreOk(s)) return std::nullopt;
  return out;
}

}  // namespace

Parsed<int64_t> ParseInt(std::string_view s, int base, int bit_size) {
  return ParseIntNamed("ParseInt", s, base, bit_size);
}

Parsed<uint64_t> ParseUint(std::string_view s, int base, int bit_size) {
  return ParseUintNamed("ParseUint", s, base, bit_size);
}

// Go's int has 64 bits on this platform.
Parsed<int64_t> Atoi(std::string_view s) { return ParseIntNamed("Atoi", s, 10, 64); }

Parsed<double> ParseFloat(std::string_view s, int bit_size) {
  Parsed<double> r;
  if (auto special = Special(s); special && special->second == s.size()) {
    r.value = special->first;
    return r;
  }
  std::optional<std::string> literal = FloatLiteral(s);
  if (!literal) {
    r.error = NumError("ParseFloat", s, kSyntax);
    return r;
  }
  errno = 0;
  if (bit_size == 32) {
    float f = std::strtof(literal->c_str(), nullptr);
    r.value = f;
    if (std::isinf(f)) r.error = NumError("ParseFloat", s, kRange);
  } else {
    double d = std::strtod(literal->c_str(), nullptr);
    r.value = d;
    if (std::isinf(d)) r.error = NumError("ParseFloat", s, kRange);
  }
  return r;
}

Parsed<bool> ParseBool(std::string_view s) {
  Parsed<bool> r;
  if (s == "1" || s == "t" || s == "T" || s == "TRUE" || s == "true" || s == "True") {
    r.value = true;
  } else if (s == "0" || s == "f" || s == "F" || s == "FALSE" || s == "false" || s == "False") {
    r.value = false;
  } else {
    r.error = NumError("ParseBool", s, kSyntax);
  }
  return r;
}

}  // namespace tq::lib::gofmt
