// Durations as flags read and print them: "1h30m", "1.5s", "300ms", "-2m3.5s".
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "cli/go_strconv.h"

namespace tq::cli {

// A signed sequence of decimal numbers, each with an optional fraction and a unit (ns, us, µs,
// ms, s, m, h); a bare 0 is accepted. Errors read "time: invalid duration \"x\"" and alike.
Parsed<std::chrono::nanoseconds> ParseDuration(std::string_view s);
// Hours, minutes and seconds: 1h30m0s, 1.5s, 300ms, 2µs, 0s.
std::string FormatDuration(std::chrono::nanoseconds d);

}  // namespace tq::cli
