#include "lib/yaml/resolve.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lib/gofmt/strconv.h"

namespace tq::lib::yaml {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string WithoutUnderscores(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c != '_') out.push_back(c);
  }
  return out;
}

// A 64-bit signed integer or, failing that, an unsigned one, with Go's base prefixes (0x, 0o,
// 0b, a leading 0 for octal); the caller has removed the underscores.
bool IsInteger(std::string_view s) {
  return gofmt::ParseInt(s, 0, 64).ok() || gofmt::ParseUint(s, 0, 64).ok();
}

// ^[-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?$
bool MatchesFloatSyntax(std::string_view s) {
  size_t i = 0;
  auto digits = [&]() {
    size_t start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i - start;
  };
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  } else {
    if (digits() == 0) return false;
    if (i < s.size() && s[i] == '.') {
      ++i;
      digits();
    }
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

// Underscores only between digits (the reader's rule for numbers written with separators).
bool UnderscoresOk(std::string_view s) {
  char saw = '^';
  size_t i = 0;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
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

// A decimal float as the reader's float parser takes it: digits with at most one dot, at least
// one digit, an optional exponent, underscores between digits.
bool IsDecimalFloat(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool saw_dot = false;
  bool saw_digits = false;
  bool underscores = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '_') {
      underscores = true;
    } else if (c == '.') {
      if (saw_dot) break;
      saw_dot = true;
    } else if (IsDigit(c)) {
      saw_digits = true;
    } else {
      break;
    }
  }
  if (!saw_digits) return false;
  if (i < s.size() && Lower(s[i]) == 'e') {
    ++i;
    if (i >= s.size()) return false;
    if (s[i] == '+' || s[i] == '-') ++i;
    if (i >= s.size() || !IsDigit(s[i])) return false;
    for (; i < s.size() && (IsDigit(s[i]) || s[i] == '_'); ++i) {
      if (s[i] == '_') underscores = true;
    }
  }
  if (i != s.size()) return false;
  return !underscores || UnderscoresOk(s);
}

// The value must also be finite: the reader rejects numbers beyond the double range.
bool FitsDouble(std::string_view syntactically_valid) {
  std::string digits = WithoutUnderscores(syntactically_valid);
  double d = std::strtod(digits.c_str(), nullptr);
  return !std::isinf(d);
}

bool IsLeapYear(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int DaysIn(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

// Reads one or two digits.
bool GetNum(std::string_view* s, int* n) {
  if (s->empty() || !IsDigit((*s)[0])) return false;
  if (s->size() < 2 || !IsDigit((*s)[1])) {
    *n = (*s)[0] - '0';
    s->remove_prefix(1);
    return true;
  }
  *n = ((*s)[0] - '0') * 10 + ((*s)[1] - '0');
  s->remove_prefix(2);
  return true;
}

bool Skip(std::string_view* s, char c) {
  if (s->empty() || (*s)[0] != c) return false;
  s->remove_prefix(1);
  return true;
}

// "15:4:5" with an optional fraction ("." or "," and digits).
bool ParseClock(std::string_view* s) {
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (!GetNum(s, &hour) || hour >= 24) return false;
  if (!Skip(s, ':') || !GetNum(s, &minute) || minute >= 60) return false;
  if (!Skip(s, ':') || !GetNum(s, &second) || second >= 60) return false;
  if (s->size() >= 2 && ((*s)[0] == '.' || (*s)[0] == ',') && IsDigit((*s)[1])) {
    size_t i = 1;
    while (i < s->size() && IsDigit((*s)[i])) ++i;
    s->remove_prefix(i);
  }
  return true;
}

// "Z" or "+07:00" / "-07:00".
bool ParseZone(std::string_view* s) {
  if (Skip(s, 'Z')) return true;
  if (s->size() < 6 || (*s)[3] != ':') return false;
  char sign = (*s)[0];
  if (sign != '+' && sign != '-') return false;
  if (!IsDigit((*s)[1]) || !IsDigit((*s)[2]) || !IsDigit((*s)[4]) || !IsDigit((*s)[5])) {
    return false;
  }
  int hours = ((*s)[1] - '0') * 10 + ((*s)[2] - '0');
  int minutes = ((*s)[4] - '0') * 10 + ((*s)[5] - '0');
  if (hours > 24 || minutes > 60) return false;
  s->remove_prefix(6);
  return true;
}

// Accepted forms: 2006-1-2T15:4:5.999999999Z07:00 (also with "t"), "2006-1-2 15:4:5.9999"
// (one or more spaces, no zone) and 2006-1-2; month and day may have one or two digits.
bool IsTimestamp(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i != 4 || i == s.size() || s[i] != '-') return false;
  int year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
  std::string_view rest = s.substr(5);
  int month = 0;
  int day = 0;
  if (!GetNum(&rest, &month) || month < 1 || month > 12) return false;
  if (!Skip(&rest, '-') || !GetNum(&rest, &day)) return false;
  if (day < 1 || day > DaysIn(month, year)) return false;
  if (rest.empty()) return true;
  if (rest[0] == 'T' || rest[0] == 't') {
    rest.remove_prefix(1);
    return ParseClock(&rest) && ParseZone(&rest) && rest.empty();
  }
  if (rest[0] == ' ') {
    while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    return ParseClock(&rest) && rest.empty();
  }
  return false;
}

bool InResolveMap(std::string_view s, ResolvedType* type) {
  struct Entry {
    std::string_view text;
    ResolvedType type;
  };
  static constexpr Entry kEntries[] = {
      {"true", ResolvedType::kBool},   {"True", ResolvedType::kBool},
      {"TRUE", ResolvedType::kBool},   {"false", ResolvedType::kBool},
      {"False", ResolvedType::kBool},  {"FALSE", ResolvedType::kBool},
      {"", ResolvedType::kNull},       {"~", ResolvedType::kNull},
      {"null", ResolvedType::kNull},   {"Null", ResolvedType::kNull},
      {"NULL", ResolvedType::kNull},   {".nan", ResolvedType::kFloat},
      {".NaN", ResolvedType::kFloat},  {".NAN", ResolvedType::kFloat},
      {".inf", ResolvedType::kFloat},  {".Inf", ResolvedType::kFloat},
      {".INF", ResolvedType::kFloat},  {"+.inf", ResolvedType::kFloat},
      {"+.Inf", ResolvedType::kFloat}, {"+.INF", ResolvedType::kFloat},
      {"-.inf", ResolvedType::kFloat}, {"-.Inf", ResolvedType::kFloat},
      {"-.INF", ResolvedType::kFloat}, {"<<", ResolvedType::kMerge},
  };
  for (const Entry& e : kEntries) {
    if (e.text == s) {
      *type = e.type;
      return true;
    }
  }
  return false;
}

}  // namespace

ResolvedType Resolve(std::string_view text) {
  ResolvedType type;
  if (InResolveMap(text, &type)) return type;
  char first = text[0];  // not empty: "" is in the map
  if (first == '.') {
    return IsDecimalFloat(text) && FitsDouble(text) ? ResolvedType::kFloat : ResolvedType::kString;
  }
  if (!IsDigit(first) && first != '+' && first != '-') return ResolvedType::kString;
  if (IsTimestamp(text)) return ResolvedType::kTimestamp;
  std::string plain = WithoutUnderscores(text);
  if (IsInteger(plain)) return ResolvedType::kInt;
  if (MatchesFloatSyntax(plain) && FitsDouble(plain)) return ResolvedType::kFloat;
  return ResolvedType::kString;
}

bool IsOldBool(std::string_view text) {
  static constexpr std::string_view kForms[] = {"y", "Y", "yes", "Yes", "YES", "on",  "On",  "ON",
                                                "n", "N", "no",  "No",  "NO",  "off", "Off", "OFF"};
  for (std::string_view form : kForms) {
    if (form == text) return true;
  }
  return false;
}

// ^[-+]?[0-9][0-9_]*(?::[0-5]?[0-9])+(?:\.[0-9_]*)?$
bool IsBase60Float(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  if (i >= s.size() || !IsDigit(s[i])) return false;
  ++i;
  while (i < s.size() && (IsDigit(s[i]) || s[i] == '_')) ++i;
  int groups = 0;
  while (i < s.size() && s[i] == ':') {
    ++i;
    // [0-5]?[0-9]: one digit, or two with the first at most 5.
    if (i < s.size() && IsDigit(s[i])) {
      if (i + 1 < s.size() && IsDigit(s[i + 1]) && s[i] <= '5') {
        i += 2;
      } else {
        i += 1;
      }
    } else {
      return false;
    }
    ++groups;
  }
  if (groups == 0) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && (IsDigit(s[i]) || s[i] == '_')) ++i;
  }
  return i == s.size();
}

}  // namespace tq::lib::yaml
