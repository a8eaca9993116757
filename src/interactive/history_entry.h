// One line of the command history file: {"ts":...,"argv":[...],"exit":N}.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/clock/time.h"

namespace tq::interactive {

struct Entry {
  lib::clock::WallTime timestamp;  // UTC
  std::vector<std::string> argv;   // sanitised, without the program's name
  int exit = 0;                    // left out of the line when 0
};

// The entry as one compact JSON object without a line end: keys "ts", "argv",
// "exit"; the time in RFC 3339 UTC with up to nine fraction digits; strings
// with the standard escapes, <, > and & included.
std::string EncodeEntry(const Entry& entry);

// The entry of one line; nullopt when the line is not such an object. Keys
// the entry does not know are ignored, null members leave the field unset.
std::optional<Entry> ParseEntry(std::string_view line);

}  // namespace tq::interactive
