#include "lib/gofmt/duration.h"

#include <cstdint>
#include <limits>

namespace tq::lib::gofmt {
namespace {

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
