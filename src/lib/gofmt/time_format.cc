#include "lib/gofmt/time_format.h"

#include <cstdint>
#include <ctime>

#include "lib/gofmt/utf8.h"

namespace tq::lib::gofmt {
namespace {

enum Std {
  kNone = 0,
  kLongMonth,              // "January"
  kMonth,                  // "Jan"
  kNumMonth,               // "1"
  kZeroMonth,              // "01"
  kLongWeekDay,            // "Monday"
  kWeekDay,                // "Mon"
  kDay,                    // "2"
  kUnderDay,               // "_2"
  kZeroDay,                // "02"
  kUnderYearDay,           // "__2"
  kZeroYearDay,            // "002"
  kHour,                   // "15"
  kHour12,                 // "3"
  kZeroHour12,             // "03"
  kMinute,                 // "4"
  kZeroMinute,             // "04"
  kSecond,                 // "5"
  kZeroSecond,             // "05"
  kLongYear,               // "2006"
  kYear,                   // "06"
  kPM,                     // "PM"
  kpm,                     // "pm"
  kTZ,                     // "MST"
  kISO8601TZ,              // "Z0700"
  kISO8601SecondsTZ,       // "Z070000"
  kISO8601ShortTZ,         // "Z07"
  kISO8601ColonTZ,         // "Z07:00"
  kISO8601ColonSecondsTZ,  // "Z07:00:00"
  kNumTZ,                  // "-0700"
  kNumSecondsTz,           // "-070000"
  kNumShortTZ,             // "-07"
  kNumColonTZ,             // "-07:00"
  kNumColonSecondsTZ,      // "-07:00:00"
  kFracSecond0,            // ".0", ".00", ... trailing zeros kept
  kFracSecond9,            // ".9", ".99", ... trailing zeros dropped
};

struct Chunk {
  std::string_view prefix;
  Std std = kNone;
  std::string_view suffix;
  int frac_digits = 0;
  char frac_separator = '.';
};

bool StartsWithLower(std::string_view s) { return !s.empty() && s[0] >= 'a' && s[0] <= 'z'; }
bool IsDigitAt(std::string_view s, size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }

Chunk NextStdChunk(std::string_view layout) {
  const auto at = [&](size_t i, std::string_view what) {
    return layout.size() >= i + what.size() && layout.substr(i, what.size()) == what;
  };
  const auto make = [&](size_t i, Std std, size_t len) {
    return Chunk{layout.substr(0, i), std, layout.substr(i + len)};
  };
  for (size_t i = 0; i < layout.size(); ++i) {
    switch (layout[i]) {
      case 'J':
        if (at(i, "Jan")) {
          if (at(i, "January")) return make(i, kLongMonth, 7);
          if (!StartsWithLower(layout.substr(i + 3))) return make(i, kMonth, 3);
        }
        break;
      case 'M':
        if (at(i, "Mon")) {
          if (at(i, "Monday")) return make(i, kLongWeekDay, 6);
          if (!StartsWithLower(layout.substr(i + 3))) return make(i, kWeekDay, 3);
        }
        if (at(i, "MST")) return make(i, kTZ, 3);
        break;
      case '0':
        if (layout.size() >= i + 2 && layout[i + 1] >= '1' && layout[i + 1] <= '6') {
          static constexpr Std kZeroStd[] = {kZeroMonth,  kZeroDay,    kZeroHour12,
                                             kZeroMinute, kZeroSecond, kYear};
          return make(i, kZeroStd[layout[i + 1] - '1'], 2);
        }
        if (at(i, "002")) return make(i, kZeroYearDay, 3);
        break;
      case '1':
        if (at(i, "15")) return make(i, kHour, 2);
        return make(i, kNumMonth, 1);
      case '2':
        if (at(i, "2006")) return make(i, kLongYear, 4);
        return make(i, kDay, 1);
      case '_':
        if (layout.size() >= i + 2 && layout[i + 1] == '2') {
          // "_2006" is a literal "_" and the year.
          if (at(i + 1, "2006"))
            return Chunk{layout.substr(0, i + 1), kLongYear, layout.substr(i + 5)};
          return make(i, kUnderDay, 2);
        }
        if (at(i, "__2")) return make(i, kUnderYearDay, 3);
        break;
      case '3':
        return make(i, kHour12, 1);
      case '4':
        return make(i, kMinute, 1);
      case '5':
        return make(i, kSecond, 1);
      case 'P':
        if (at(i, "PM")) return make(i, kPM, 2);
        break;
      case 'p':
        if (at(i, "pm")) return make(i, kpm, 2);
        break;
      case '-':
        if (at(i, "-070000")) return make(i, kNumSecondsTz, 7);
        if (at(i, "-07:00:00")) return make(i, kNumColonSecondsTZ, 9);
        if (at(i, "-0700")) return make(i, kNumTZ, 5);
        if (at(i, "-07:00")) return make(i, kNumColonTZ, 6);
        if (at(i, "-07")) return make(i, kNumShortTZ, 3);
        break;
      case 'Z':
        if (at(i, "Z070000")) return make(i, kISO8601SecondsTZ, 7);
        if (at(i, "Z07:00:00")) return make(i, kISO8601ColonSecondsTZ, 9);
        if (at(i, "Z0700")) return make(i, kISO8601TZ, 5);
        if (at(i, "Z07:00")) return make(i, kISO8601ColonTZ, 6);
        if (at(i, "Z07")) return make(i, kISO8601ShortTZ, 3);
        break;
      case '.':
      case ',':
        if (i + 1 < layout.size() && (layout[i + 1] == '0' || layout[i + 1] == '9')) {
          const char ch = layout[i + 1];
          size_t j = i + 1;
          while (j < layout.size() && layout[j] == ch) ++j;
          // Only a run of digits that ends here is a fraction.
          if (!IsDigitAt(layout, j)) {
            Chunk c{layout.substr(0, i), ch == '0' ? kFracSecond0 : kFracSecond9, layout.substr(j)};
            c.frac_digits = static_cast<int>(j - (i + 1));
            c.frac_separator = layout[i];
            return c;
          }
        }
        break;
      default:
        break;
    }
  }
  return Chunk{layout, kNone, {}};
}

void AppendInt(std::string* b, int64_t x, int width) {
  uint64_t u = static_cast<uint64_t>(x);
  if (x < 0) {
    b->push_back('-');
    u = 0 - u;
  }
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u > 0);
  for (int pad = width - n; pad > 0; --pad) b->push_back('0');
  while (n > 0) b->push_back(digits[--n]);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsLeap(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int DaysIn(int month, int64_t year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeap(year)) return 29;
  return kDays[month - 1];
}

constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct Fields {
  int64_t year;
  int month, day, yday, weekday, hour, minute, second;
  int64_t nanosecond;
};

Fields Split(const ZonedTime& t) {
  // Every reading of int64 nanoseconds is a valid instant (1677 to 2262): the whole seconds
  // are at most ~9.3e9 either way, and the fraction comes from the remainder, since
  // seconds * 1e9 leaves int64 at the earliest instants.
  const int64_t ns = t.instant.time_since_epoch().count();
  int64_t nanos = ns % 1'000'000'000;
  if (nanos < 0) nanos += 1'000'000'000;
  const int64_t sec = FloorDiv(ns, 1'000'000'000) + t.offset_seconds;
  Fields f{};
  f.nanosecond = nanos;
  const int64_t days = FloorDiv(sec, 86400);
  const int64_t in_day = sec - days * 86400;
  CivilFromDays(days, &f.year, &f.month, &f.day);
  f.yday = static_cast<int>(days - DaysFromCivil(f.year, 1, 1)) + 1;
  f.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  f.hour = static_cast<int>(in_day / 3600);
  f.minute = static_cast<int>(in_day / 60 % 60);
  f.second = static_cast<int>(in_day % 60);
  return f;
}

void AppendNano(std::string* b, int64_t nanosec, const Chunk& c) {
  const bool trim = c.std == kFracSecond9;
  const int n = c.frac_digits > 9 ? 9 : c.frac_digits;
  if (trim && (n == 0 || nanosec == 0)) return;
  const size_t start = b->size();
  b->push_back(c.frac_separator);
  AppendInt(b, nanosec, 9);
  b->resize(start + 1 + static_cast<size_t>(n));
  if (trim) {
    while (b->size() > start && b->back() == '0') b->pop_back();
    if (b->size() > start && b->back() == c.frac_separator) b->pop_back();
  }
}

// time's own quoting in parse errors: non-ASCII and control bytes as \xHH.
std::string TimeQuote(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  while (!s.empty()) {
    DecodedRune d = DecodeRune(s);
    if (d.rune >= 0x80 || d.rune < ' ') {
      for (size_t j = 0; j < d.width; ++j) {
        const auto byte = static_cast<unsigned char>(s[j]);
        out += "\\x";
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
      }
    } else {
      if (d.rune == '"' || d.rune == '\\') out.push_back('\\');
      out.push_back(static_cast<char>(d.rune));
    }
    s.remove_prefix(d.width);
  }
  out.push_back('"');
  return out;
}

}  // namespace

ZonedTime InUtc(WallTime t) { return ZonedTime{t, 0, "UTC"}; }

ZonedTime InLocal(WallTime t) {
  const int64_t ns = t.time_since_epoch().count();
  const time_t secs = static_cast<time_t>(FloorDiv(ns, 1'000'000'000));
  struct tm tm {};
  if (localtime_r(&secs, &tm) == nullptr) return InUtc(t);
  return ZonedTime{t, static_cast<int>(tm.tm_gmtoff), tm.tm_zone != nullptr ? tm.tm_zone : ""};
}

std::string FormatTime(const ZonedTime& t, std::string_view layout) {
  const Fields f = Split(t);
  std::string b;
  b.reserve(layout.size() + 10);
  while (!layout.empty()) {
    const Chunk c = NextStdChunk(layout);
    b.append(c.prefix);
    if (c.std == kNone) break;
    layout = c.suffix;
    switch (c.std) {
      case kYear: {
        int64_t y = f.year < 0 ? -f.year : f.year;
        AppendInt(&b, y % 100, 2);
        break;
      }
      case kLongYear:
        AppendInt(&b, f.year, 4);
        break;
      case kMonth:
        b.append(kMonthNames[f.month - 1], 3);
        break;
      case kLongMonth:
        b.append(kMonthNames[f.month - 1]);
        break;
      case kNumMonth:
        AppendInt(&b, f.month, 0);
        break;
      case kZeroMonth:
        AppendInt(&b, f.month, 2);
        break;
      case kWeekDay:
        b.append(kDayNames[f.weekday], 3);
        break;
      case kLongWeekDay:
        b.append(kDayNames[f.weekday]);
        break;
      case kDay:
        AppendInt(&b, f.day, 0);
        break;
      case kUnderDay:
        if (f.day < 10) b.push_back(' ');
        AppendInt(&b, f.day, 0);
        break;
      case kZeroDay:
        AppendInt(&b, f.day, 2);
        break;
      case kUnderYearDay:
        if (f.yday < 100) {
          b.push_back(' ');
          if (f.yday < 10) b.push_back(' ');
        }
        AppendInt(&b, f.yday, 0);
        break;
      case kZeroYearDay:
        AppendInt(&b, f.yday, 3);
        break;
      case kHour:
        AppendInt(&b, f.hour, 2);
        break;
      case kHour12:
      case kZeroHour12: {
        int hr = f.hour % 12;
        if (hr == 0) hr = 12;  // noon is 12PM, midnight 12AM
        AppendInt(&b, hr, c.std == kHour12 ? 0 : 2);
        break;
      }
      case kMinute:
        AppendInt(&b, f.minute, 0);
        break;
      case kZeroMinute:
        AppendInt(&b, f.minute, 2);
        break;
      case kSecond:
        AppendInt(&b, f.second, 0);
        break;
      case kZeroSecond:
        AppendInt(&b, f.second, 2);
        break;
      case kPM:
        b.append(f.hour >= 12 ? "PM" : "AM");
        break;
      case kpm:
        b.append(f.hour >= 12 ? "pm" : "am");
        break;
      case kISO8601TZ:
      case kISO8601ColonTZ:
      case kISO8601SecondsTZ:
      case kISO8601ShortTZ:
      case kISO8601ColonSecondsTZ:
      case kNumTZ:
      case kNumColonTZ:
      case kNumSecondsTz:
      case kNumShortTZ:
      case kNumColonSecondsTZ: {
        const bool iso = c.std == kISO8601TZ || c.std == kISO8601ColonTZ ||
                         c.std == kISO8601SecondsTZ || c.std == kISO8601ShortTZ ||
                         c.std == kISO8601ColonSecondsTZ;
        if (t.offset_seconds == 0 && iso) {
          b.push_back('Z');
          break;
        }
        int zone = t.offset_seconds / 60;
        int abs_offset = t.offset_seconds;
        if (zone < 0) {
          b.push_back('-');
          zone = -zone;
          abs_offset = -abs_offset;
        } else {
          b.push_back('+');
        }
        AppendInt(&b, zone / 60, 2);
        const bool colon = c.std == kISO8601ColonTZ || c.std == kNumColonTZ ||
                           c.std == kISO8601ColonSecondsTZ || c.std == kNumColonSecondsTZ;
        if (colon) b.push_back(':');
        if (c.std != kNumShortTZ && c.std != kISO8601ShortTZ) AppendInt(&b, zone % 60, 2);
        if (c.std == kISO8601SecondsTZ || c.std == kNumSecondsTz || c.std == kNumColonSecondsTZ ||
            c.std == kISO8601ColonSecondsTZ) {
          if (c.std == kNumColonSecondsTZ || c.std == kISO8601ColonSecondsTZ) b.push_back(':');
          AppendInt(&b, abs_offset % 60, 2);
        }
        break;
      }
      case kTZ: {
        if (!t.zone_name.empty()) {
          b.append(t.zone_name);
          break;
        }
        // No zone name: show the offset as -0700.
        int zone = t.offset_seconds / 60;
        if (zone < 0) {
          b.push_back('-');
          zone = -zone;
        } else {
          b.push_back('+');
        }
        AppendInt(&b, zone / 60, 2);
        AppendInt(&b, zone % 60, 2);
        break;
      }
      case kFracSecond0:
      case kFracSecond9:
        AppendNano(&b, f.nanosecond, c);
        break;
      case kNone:
        break;
    }
  }
  return b;
}

namespace {

// Go's getnum: one or two digits, exactly two when `fixed`.
bool GetNum(std::string_view* s, bool fixed, int* out) {
  if (!IsDigitAt(*s, 0)) return false;
  if (!IsDigitAt(*s, 1)) {
    if (fixed) return false;
    *out = (*s)[0] - '0';
    s->remove_prefix(1);
    return true;
  }
  *out = ((*s)[0] - '0') * 10 + ((*s)[1] - '0');
  s->remove_prefix(2);
  return true;
}

// Go's atoi: optional sign and digits, nothing else.
bool Atoi(std::string_view s, int64_t* out) {
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  int64_t x = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    if (x > (INT64_MAX - 9) / 10) return false;
    x = x * 10 + (ch - '0');
  }
  *out = neg ? -x : x;
  return true;
}

}  // namespace

bool ParseRfc3339(std::string_view avalue, ZonedTime* out, std::string* error) {
  const std::string_view alayout = kRfc3339;
  const auto cannot_parse = [&](std::string_view value_elem, std::string_view layout_elem) {
    *error = "parsing time " + TimeQuote(avalue) + " as " + TimeQuote(alayout) + ": cannot parse " +
             TimeQuote(value_elem) + " as " + TimeQuote(layout_elem);
    return false;
  };
  const auto with_message = [&](std::string_view message) {
    *error = "parsing time " + TimeQuote(avalue) + std::string(message);
    return false;
  };
  std::string_view layout = alayout;
  std::string_view value = avalue;
  int64_t year = 0;
  int month = -1, day = -1, hour = 0, minute = 0, second = 0;
  int64_t nsec = 0;
  bool utc = false;
  int zone_offset = -1;
  bool have_offset = false;
  while (true) {
    const Chunk c = NextStdChunk(layout);
    const std::string_view std_text =
        layout.substr(c.prefix.size(), layout.size() - c.prefix.size() - c.suffix.size());
    // The literal text before the element must match byte for byte.
    for (char ch : c.prefix) {
      if (value.empty() || value[0] != ch) return cannot_parse(value, c.prefix);
      value.remove_prefix(1);
    }
    if (c.std == kNone) {
      if (!value.empty()) return with_message(": extra text: " + TimeQuote(value));
      break;
    }
    layout = c.suffix;
    const std::string_view hold = value;
    bool bad = false;
    std::string range_error;
    switch (c.std) {
      case kLongYear:
        if (value.size() < 4 || !IsDigitAt(value, 0)) {
          bad = true;
          break;
        }
        bad = !Atoi(value.substr(0, 4), &year);
        value.remove_prefix(4);
        break;
      case kZeroMonth:
        bad = !GetNum(&value, true, &month);
        if (!bad && (month <= 0 || month > 12)) range_error = "month";
        break;
      case kZeroDay:
        bad = !GetNum(&value, true, &day);
        break;
      case kHour:
        bad = !GetNum(&value, false, &hour);
        if (hour < 0 || hour >= 24) range_error = "hour";
        break;
      case kZeroMinute:
        bad = !GetNum(&value, true, &minute);
        if (!bad && (minute < 0 || minute >= 60)) range_error = "minute";
        break;
      case kZeroSecond: {
        bad = !GetNum(&value, true, &second);
        if (bad) break;
        if (second < 0 || second >= 60) {
          range_error = "second";
          break;
        }
        // A fraction of the second is accepted though the layout has none.
        if (value.size() >= 2 && (value[0] == '.' || value[0] == ',') && IsDigitAt(value, 1)) {
          size_t n = 2;
          while (n < value.size() && IsDigitAt(value, n)) ++n;
          size_t nbytes = n > 10 ? 10 : n;
          int64_t ns = 0;
          bad = !Atoi(value.substr(1, nbytes - 1), &ns);
          if (!bad) {
            for (size_t i = 0; i < 10 - nbytes; ++i) ns *= 10;
            nsec = ns;
          }
          value.remove_prefix(n);
        }
        break;
      }
      case kISO8601ColonTZ: {
        if (!value.empty() && value[0] == 'Z') {
          value.remove_prefix(1);
          utc = true;
          break;
        }
        if (value.size() < 6 || value[3] != ':') {
          bad = true;
          break;
        }
        const char sign = value[0];
        std::string_view hh = value.substr(1, 2);
        std::string_view mm = value.substr(4, 2);
        value.remove_prefix(6);
        int hr = 0, mi = 0;
        bad = !GetNum(&hh, true, &hr) || !GetNum(&mm, true, &mi);
        if (hr > 24) range_error = "time zone offset hour";
        if (mi > 60) range_error = "time zone offset minute";
        zone_offset = (hr * 60 + mi) * 60;
        if (sign == '-') {
          zone_offset = -zone_offset;
        } else if (sign != '+') {
          bad = true;
        }
        have_offset = true;
        break;
      }
      default:
        break;
    }
    if (!range_error.empty()) return with_message(": " + range_error + " out of range");
    if (bad) return cannot_parse(hold, std_text);
  }
  if (day < 1 || day > DaysIn(month, year)) return with_message(": day out of range");
  const int64_t days = DaysFromCivil(year, month, day);
  const int64_t local_secs = days * 86400 + hour * 3600 + minute * 60 + second;
  if (utc) {
    *out = InUtc(WallTime(std::chrono::nanoseconds(local_secs * 1'000'000'000 + nsec)));
    return true;
  }
  if (!have_offset) zone_offset = 0;
  const WallTime instant(
      std::chrono::nanoseconds((local_secs - zone_offset) * 1'000'000'000 + nsec));
  ZonedTime local = InLocal(instant);
  if (local.offset_seconds == zone_offset) {
    *out = local;
  } else {
    *out = ZonedTime{instant, zone_offset, ""};
  }
  return true;
}

}  // namespace tq::lib::gofmt
