// Go's time layouts: formatting with any layout ("2006-01-02T15:04:05Z07:00"
// style) and parsing of RFC 3339 texts.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace tq::lib::gofmt {

using WallTime = std::chrono::sys_time<std::chrono::nanoseconds>;

// A point in time together with the zone it is shown in.
struct ZonedTime {
  WallTime instant;
  int offset_seconds = 0;  // east of UTC
  std::string zone_name;   // "UTC", "MSK"; empty for a bare offset (shown as "+0300")
};

ZonedTime InUtc(WallTime t);
// The process's local zone (TZ, else /etc/localtime), with its offset and
// abbreviation in force at `t`.
ZonedTime InLocal(WallTime t);

inline constexpr std::string_view kRfc3339 = "2006-01-02T15:04:05Z07:00";
inline constexpr std::string_view kRfc3339Nano = "2006-01-02T15:04:05.999999999Z07:00";

// time.Time.Format: the reference time Mon Jan 2 15:04:05 MST 2006 spelled in
// `layout` is replaced by `t`; every other byte is copied. Supports every Go
// element (2006 06 01 1 Jan January 02 2 _2 002 __2 Mon Monday 15 3 03 4 04
// 5 05 PM pm MST Z07:00 -0700 ... and .000/.999/,000/,999 fractions).
// FormatTime(InUtc(t), kRfc3339) == "2026-12-16T19:27:23Z".
std::string FormatTime(const ZonedTime& t, std::string_view layout);

// time.Parse(time.RFC3339, value): accepts a fraction of the second and any
// offset ("Z", "+03:00"). A "Z" time is in UTC; an offset equal to the local
// zone's at that time gives the local zone, else a bare offset. On failure
// returns false and sets `error` to Go's text, for example
// `parsing time "2026-13-01T00:00:00Z": month out of range`.
bool ParseRfc3339(std::string_view value, ZonedTime* out, std::string* error);

}  // namespace tq::lib::gofmt
