#include "flags/time_value.h"

#include <chrono>

#include "lib/gofmt/sprintf.h"
#include "lib/gofmt/time_format.h"

namespace tq::flags {
namespace {

std::string_view Trim(std::string_view s) {
  auto sp = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!s.empty() && sp(s.front())) s.remove_prefix(1);
  while (!s.empty() && sp(s.back())) s.remove_suffix(1);
  return s;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Go's time.Parse("15:04:05", s): hour of one or two digits, minutes and
// seconds of two, and an optional fraction after the seconds.
bool ParseTimeOfDay(std::string_view s, int64_t* seconds) {
  size_t i = 0;
  int h = 0;
  if (i >= s.size() || !Digit(s[i])) return false;
  h = s[i++] - '0';
  if (i < s.size() && Digit(s[i])) h = h * 10 + (s[i++] - '0');
  auto two = [&](int* out) {
    if (i + 1 >= s.size() || !Digit(s[i]) || !Digit(s[i + 1])) return false;
    *out = (s[i] - '0') * 10 + (s[i + 1] - '0');
    i += 2;
    return true;
  };
  int m = 0, sec = 0;
  if (i >= s.size() || s[i++] != ':' || !two(&m)) return false;
  if (i >= s.size() || s[i++] != ':' || !two(&sec)) return false;
  if (i < s.size() && (s[i] == '.' || s[i] == ',') && i + 1 < s.size() && Digit(s[i + 1])) {
    ++i;
    while (i < s.size() && Digit(s[i])) ++i;
  }
  if (i != s.size() || h > 23 || m > 59 || sec > 59) return false;
  *seconds = h * 3600 + m * 60 + sec;
  return true;
}

}  // namespace

std::string TimeValue::String() const {
  if (!has_) return "";
  if (layout_ == Layout::kTimeOfDay) {
    return lib::gofmt::Sprintf("%02d:%02d:%02d", seconds_ / 3600, seconds_ / 60 % 60,
                               seconds_ % 60);
  }
  lib::gofmt::WallTime t{std::chrono::seconds(seconds_) + std::chrono::nanoseconds(nanos_)};
  return lib::gofmt::FormatTime(lib::gofmt::InUtc(t), lib::gofmt::kRfc3339Nano);
}

cli::Error TimeValue::Set(std::string_view text) {
  std::string_view s = Trim(text);
  if (layout_ == Layout::kTimeOfDay) {
    int64_t secs = 0;
    if (ParseTimeOfDay(s, &secs)) {
      Reset(secs, 0);
      return cli::Error();
    }
    return cli::Error::Failure(
        lib::gofmt::Sprintf("invalid time format `%s` must be one of: `15:04:05`", s));
  }
  lib::gofmt::ZonedTime zt;
  std::string err;
  if (lib::gofmt::ParseRfc3339(s, &zt, &err)) {
    auto ns = zt.instant.time_since_epoch().count();
    int64_t secs = ns / 1000000000;
    int64_t rem = ns % 1000000000;
    if (rem < 0) {
      rem += 1000000000;
      --secs;
    }
    Reset(secs, static_cast<int32_t>(rem));
    return cli::Error();
  }
  return cli::Error::Failure(lib::gofmt::Sprintf("invalid time format `%s` must be one of: `%s`", s,
                                                 lib::gofmt::kRfc3339));
}

}  // namespace tq::flags
