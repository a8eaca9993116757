#include "lib/gofmt/duration.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace tq::lib::gofmt {
namespace {

constexpr uint64_t kNanosecond = 1;
constexpr uint64_t kMicrosecond = 1000 * kNanosecond;
constexpr uint64_t kMillisecond = 1000 * kMicrosecond;
constexpr uint64_t kSecond = 1000 * kMillisecond;
constexpr uint64_t kMinute = 60 * kSecond;
constexpr uint64_t kHour = 60 * kMinute;
constexpr uint64_t kLimit = uint64_t{1} << 63;

// Quotes the way duration messages do: every byte outside printable ASCII as \xNN.
std::string QuoteBytes(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 || c < ' ') {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      if (c == '"' || c == '\\') out += '\\';
      out += ch;
    }
  }
  out += '"';
  return out;
}

std::optional<uint64_t> UnitOf(std::string_view u) {
  if (u == "ns") return kNanosecond;
  if (u == "us" || u == "\xC2\xB5s" || u == "\xCE\xBCs") return kMicrosecond;
  if (u == "ms") return kMillisecond;
  if (u == "s") return kSecond;
  if (u == "m") return kMinute;
  if (u == "h") return kHour;
  return std::nullopt;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Writes v / 10^prec's fraction (".25", trailing zeros and a bare point
// dropped) ending at buf[w); returns the new start and v / 10^prec.
int FormatFraction(char* buf, int w, uint64_t v, int prec, uint64_t* rest) {
  bool print = false;
  for (int i = 0; i < prec; ++i) {
    const uint64_t digit = v % 10;
    print = print || digit != 0;
    if (print) buf[--w] = static_cast<char>('0' + digit);
    v /= 10;
  }
  if (print) buf[--w] = '.';
  *rest = v;
  return w;
}

int FormatInteger(char* buf, int w, uint64_t v) {
  if (v == 0) {
    buf[--w] = '0';
    return w;
  }
  while (v > 0) {
    buf[--w] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return w;
}

}  // namespace

Parsed<std::chrono::nanoseconds> ParseDuration(std::string_view s) {
  Parsed<std::chrono::nanoseconds> r;
  const std::string_view orig = s;
  auto invalid = [&] {
    r.value = std::chrono::nanoseconds(0);
    r.error = "time: invalid duration " + QuoteBytes(orig);
    return r;
  };
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s == "0") return r;
  if (s.empty()) return invalid();
  uint64_t d = 0;
  while (!s.empty()) {
    if (!(s[0] == '.' || IsDigit(s[0]))) return invalid();
    // Integer part.
    uint64_t v = 0;
    size_t i = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      if (v > kLimit / 10) return invalid();
      v = v * 10 + static_cast<uint64_t>(s[i] - '0');
      if (v > kLimit) return invalid();
    }
    const bool pre = i > 0;
    s.remove_prefix(i);
    // Fraction.
    uint64_t f = 0;
    double scale = 1;
    bool post = false;
    if (!s.empty() && s[0] == '.') {
      s.remove_prefix(1);
      size_t j = 0;
      bool overflow = false;
      for (; j < s.size() && IsDigit(s[j]); ++j) {
        if (overflow) continue;
        if (f > (kLimit - 1) / 10) {
          overflow = true;
          continue;
        }
        uint64_t y = f * 10 + static_cast<uint64_t>(s[j] - '0');
        if (y > kLimit) {
          overflow = true;
          continue;
        }
        f = y;
        scale *= 10;
      }
      post = j > 0;
      s.remove_prefix(j);
    }
    if (!pre && !post) return invalid();
    // Unit.
    size_t k = 0;
    while (k < s.size() && s[k] != '.' && !IsDigit(s[k])) ++k;
    if (k == 0) {
      r.value = std::chrono::nanoseconds(0);
      r.error = "time: missing unit in duration " + QuoteBytes(orig);
      return r;
    }
    std::string_view u = s.substr(0, k);
    s.remove_prefix(k);
    std::optional<uint64_t> unit = UnitOf(u);
    if (!unit) {
      r.value = std::chrono::nanoseconds(0);
      r.error = "time: unknown unit " + QuoteBytes(u) + " in duration " + QuoteBytes(orig);
      return r;
    }
    if (v > kLimit / *unit) return invalid();
    v *= *unit;
    if (f > 0) {
      v += static_cast<uint64_t>(static_cast<double>(f) * (static_cast<double>(*unit) / scale));
      if (v > kLimit) return invalid();
    }
    d += v;
    if (d > kLimit) return invalid();
  }
  if (neg) {
    r.value = std::chrono::nanoseconds(static_cast<int64_t>(0 - d));
    return r;
  }
  if (d > kLimit - 1) return invalid();
  r.value = std::chrono::nanoseconds(static_cast<int64_t>(d));
  return r;
}

std::string DurationString(std::chrono::nanoseconds d) {
  char buf[40];
  int w = sizeof buf;
  const int64_t n = d.count();
  const bool neg = n < 0;
  uint64_t u = neg ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  if (u < 1'000'000'000u) {
    int prec = 0;
    buf[--w] = 's';
    if (u == 0) return "0s";
    if (u < 1'000u) {
      buf[--w] = 'n';
    } else if (u < 1'000'000u) {
      prec = 3;
      buf[--w] = static_cast<char>(0xB5);  // U+00B5 micro sign, two bytes
      buf[--w] = static_cast<char>(0xC2);
    } else {
      prec = 6;
      buf[--w] = 'm';
    }
    w = FormatFraction(buf, w, u, prec, &u);
    w = FormatInteger(buf, w, u);
  } else {
    buf[--w] = 's';
    w = FormatFraction(buf, w, u, 9, &u);
    w = FormatInteger(buf, w, u % 60);
    u /= 60;
    if (u > 0) {
      buf[--w] = 'm';
      w = FormatInteger(buf, w, u % 60);
      u /= 60;
      // Stop at hours: days have no fixed length.
      if (u > 0) {
        buf[--w] = 'h';
        w = FormatInteger(buf, w, u);
      }
    }
  }
  if (neg) buf[--w] = '-';
  return std::string(buf + w, sizeof buf - static_cast<size_t>(w));
}

std::chrono::nanoseconds RoundDuration(std::chrono::nanoseconds d, std::chrono::nanoseconds m) {
  using std::chrono::nanoseconds;
  const int64_t dv = d.count();
  const int64_t mv = m.count();
  if (mv <= 0) return d;
  int64_t r = dv % mv;
  const auto less_than_half = [](int64_t x, int64_t y) {
    return static_cast<uint64_t>(x) + static_cast<uint64_t>(x) < static_cast<uint64_t>(y);
  };
  if (dv < 0) {
    r = -r;
    if (less_than_half(r, mv)) return nanoseconds(dv + r);
    if (dv - std::numeric_limits<int64_t>::min() >= mv - r) return nanoseconds(dv - mv + r);
    return nanoseconds(std::numeric_limits<int64_t>::min());
  }
  if (less_than_half(r, mv)) return nanoseconds(dv - r);
  if (std::numeric_limits<int64_t>::max() - dv >= mv - r) return nanoseconds(dv + mv - r);
  return nanoseconds(std::numeric_limits<int64_t>::max());
}

std::chrono::nanoseconds TruncateDuration(std::chrono::nanoseconds d, std::chrono::nanoseconds m) {
  if (m.count() <= 0) return d;
  return d - std::chrono::nanoseconds(d.count() % m.count());
}

}  // namespace tq::lib::gofmt
