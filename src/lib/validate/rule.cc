#include "lib/validate/rule.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "lib/validate/text.h"

namespace tq::lib::validate {

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;

std::string Int128Text(__int128 v) {
  if (v == 0) return "0";
  const bool negative = v < 0;
  unsigned __int128 u =
      negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  std::string out;
  while (u != 0) {
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  }
  if (negative) out.insert(out.begin(), '-');
  return out;
}

bool ParseInt64(std::string_view s, int64_t* out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  std::from_chars_result r = std::from_chars(s.data(), end, *out);
  return r.ec == std::errc() && r.ptr == end;
}

bool ParseDigits(std::string_view s, int64_t* out) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return ParseInt64(s, out);
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "19700101T000000.000000000" -> nanoseconds since the epoch.
bool ParseTimestamp(std::string_view s, __int128* out) {
  if (s.size() != 25 || s[8] != 'T' || s[15] != '.') return false;
  int64_t date = 0, time = 0, nanos = 0;
  if (!ParseDigits(s.substr(0, 8), &date) || !ParseDigits(s.substr(9, 6), &time) ||
      !ParseDigits(s.substr(16, 9), &nanos)) {
    return false;
  }
  const int64_t year = date / 10000, month = date / 100 % 100, day = date % 100;
  const int64_t hour = time / 10000, minute = time / 100 % 100, second = time % 100;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  if (day > kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0)) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  const __int128 seconds = static_cast<__int128>(DaysFromCivil(year, month, day)) * 86400 +
                           hour * 3600 + minute * 60 + second;
  *out = seconds * kNanosPerSecond + nanos;
  return true;
}

// "5m" -> 300 seconds.
bool ParseDuration(std::string_view s, __int128* out) {
  if (s.size() < 2) return false;
  int64_t unit = 0;
  switch (s.back()) {
    case 's':
      unit = 1;
      break;
    case 'm':
      unit = 60;
      break;
    case 'h':
      unit = 3600;
      break;
    default:
      return false;
  }
  int64_t n = 0;
  if (!ParseInt64(s.substr(0, s.size() - 1), &n)) return false;
  *out = static_cast<__int128>(n) * unit;
  return *out >= std::numeric_limits<int64_t>::min() && *out <= std::numeric_limits<int64_t>::max();
}

// The "A-B" split: the first '-' after the first character that is not the
// sign of an exponent.
size_t RangeDash(std::string_view s) {
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '-' && s[i - 1] != 'e' && s[i - 1] != 'E') return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<RangeRule> RangeRule::Parse(RuleOption option, NumberKind kind, std::string_view text,
                                          std::string* error) {
  if (option != RuleOption::kValue && kind != NumberKind::kInteger) {
    *error = "counts take whole numbers";
    return std::nullopt;
  }
  RangeRule rule;
  rule.kind_ = kind;

  std::string_view rest = text;
  std::vector<std::string_view> numbers;
  if (rest.rfind("<=", 0) == 0) {
    rule.form_ = Form::kLessEqual, numbers.push_back(rest.substr(2));
  } else if (rest.rfind(">=", 0) == 0) {
    rule.form_ = Form::kGreaterEqual, numbers.push_back(rest.substr(2));
  } else if (rest.rfind('<', 0) == 0) {
    rule.form_ = Form::kLess, numbers.push_back(rest.substr(1));
  } else if (rest.rfind('>', 0) == 0) {
    rule.form_ = Form::kGreater, numbers.push_back(rest.substr(1));
  } else if (rest.find(',') != std::string_view::npos) {
    if (option != RuleOption::kValue) {
      *error = "a set of numbers is a form of `value` only";
      return std::nullopt;
    }
    rule.form_ = Form::kOneOf;
    size_t start = 0;
    while (true) {
      size_t comma = rest.find(',', start);
      numbers.push_back(
          rest.substr(start, comma == std::string_view::npos ? comma : comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  } else if (size_t dash = RangeDash(rest); dash != std::string_view::npos) {
    rule.form_ = Form::kRange;
    numbers.push_back(rest.substr(0, dash));
    numbers.push_back(rest.substr(dash + 1));
  } else {
    rule.form_ = Form::kEqual, numbers.push_back(rest);
  }

  std::vector<std::string> texts;
  for (std::string_view n : numbers) {
    bool ok = false;
    switch (kind) {
      case NumberKind::kInteger: {
        int64_t v = 0;
        ok = ParseInt64(n, &v);
        rule.ints_.push_back(v);
        texts.push_back(std::to_string(v));
        break;
      }
      case NumberKind::kFloat: {
        double v = 0;
        const char* end = n.data() + n.size();
        std::from_chars_result r = std::from_chars(n.data(), end, v);
        ok = !n.empty() && r.ec == std::errc() && r.ptr == end && std::isfinite(v);
        rule.floats_.push_back(v);
        texts.push_back(FormatFloatFixed(v));
        break;
      }
      case NumberKind::kDuration: {
        __int128 v = 0;
        ok = ParseDuration(n, &v);
        rule.ints_.push_back(v);
        texts.push_back(FormatFloatGeneral(static_cast<double>(v)) + "s");
        break;
      }
      case NumberKind::kTimestamp: {
        __int128 v = 0;
        ok = ParseTimestamp(n, &v) && v >= std::numeric_limits<int64_t>::min() &&
             v <= std::numeric_limits<int64_t>::max();
        rule.ints_.push_back(v);
        texts.push_back(Int128Text(v) + " nanos");
        break;
      }
    }
    if (!ok) {
      *error = "bad number \"" + std::string(n) + "\"";
      return std::nullopt;
    }
  }
  if (rule.form_ == Form::kRange) {
    const bool inverted = kind == NumberKind::kFloat ? rule.floats_[0] > rule.floats_[1]
                                                     : rule.ints_[0] > rule.ints_[1];
    if (inverted) {
      *error = "the lower bound exceeds the upper one";
      return std::nullopt;
    }
  }

  switch (option) {
    case RuleOption::kValue:
      rule.message_ = "Value must be ";
      break;
    case RuleOption::kLength:
      rule.message_ = "Length must be ";
      break;
    case RuleOption::kSize:
      rule.message_ = "Number of elements must be ";
      break;
    case RuleOption::kBytes:
      rule.message_ = "Size in bytes must be ";
      break;
  }
  switch (rule.form_) {
    case Form::kRange:
      rule.message_ += "in the range of " + texts[0] + " to " + texts[1];
      break;
    case Form::kLessEqual:
      rule.message_ += "less than or equal to " + texts[0];
      break;
    case Form::kLess:
      rule.message_ += "less than " + texts[0];
      break;
    case Form::kGreaterEqual:
      rule.message_ += "greater than or equal to " + texts[0];
      break;
    case Form::kGreater:
      rule.message_ += "greater than " + texts[0];
      break;
    case Form::kEqual:
      rule.message_ += "equal to " + texts[0];
      break;
    case Form::kOneOf: {
      rule.message_ += "one of {";
      for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) rule.message_ += ", ";
        rule.message_ += texts[i];
      }
      rule.message_ += "}";
      break;
    }
  }
  return rule;
}

// Every comparison is written so that a NaN, for which each one is false,
// passes.
template <typename T>
bool RangeRule::HoldsIn(const std::vector<T>& b, T x) const {
  switch (form_) {
    case Form::kRange:
      return !(x < b[0] || x > b[1]);
    case Form::kLessEqual:
      return !(x > b[0]);
    case Form::kLess:
      return !(x >= b[0]);
    case Form::kGreaterEqual:
      return !(x < b[0]);
    case Form::kGreater:
      return !(x <= b[0]);
    case Form::kEqual:
      return !(x < b[0] || x > b[0]);
    case Form::kOneOf:
      break;
  }
  for (const T& v : b) {
    if (x == v) return true;
  }
  return false;
}

bool RangeRule::Holds(__int128 x) const {
  if (kind_ == NumberKind::kFloat) return Holds(static_cast<double>(x));
  return HoldsIn(ints_, x);
}

bool RangeRule::Holds(double x) const {
  if (kind_ != NumberKind::kFloat) {
    // Integer bounds against a double value: compare in double.
    std::vector<double> b(ints_.begin(), ints_.end());
    return HoldsIn(b, x);
  }
  return HoldsIn(floats_, x);
}

}  // namespace tq::lib::validate
