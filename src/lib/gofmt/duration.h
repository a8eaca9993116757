// Go's time.Duration text and rounding.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "lib/gofmt/parsed.h"

namespace tq::lib::gofmt {

// time.Duration.String: "0s", "1ns", "1.5µs", "100ms", "1.5s", "1m0s",
// "2h45m0.5s", "-3s". Below one second the unit shrinks to ms, µs or ns; from
// one second on the text is hours, minutes and seconds with leading zero units
// left out.
std::string DurationString(std::chrono::nanoseconds d);

// time.ParseDuration: a signed sequence of decimal numbers, each with an optional fraction and a
// unit (ns, us, µs, ms, s, m, h); a bare 0 is accepted. Errors read "time: invalid duration
// \"x\"", "time: missing unit in duration \"1\"", "time: unknown unit \"x\" in duration \"1x\"".
Parsed<std::chrono::nanoseconds> ParseDuration(std::string_view s);

// time.Duration.Round: `d` rounded to the nearest multiple of `m`, halves away
// from zero; `m` <= 0 gives `d`. Saturates instead of overflowing.
std::chrono::nanoseconds RoundDuration(std::chrono::nanoseconds d, std::chrono::nanoseconds m);

// time.Duration.Truncate: `d` rounded toward zero to a multiple of `m`; `m` <= 0 gives `d`.
std::chrono::nanoseconds TruncateDuration(std::chrono::nanoseconds d, std::chrono::nanoseconds m);

}  // namespace tq::lib::gofmt
