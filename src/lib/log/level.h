// Log levels, ordered from the most verbose up.
#pragma once

#include <cstdint>
#include <string_view>

namespace tq::lib::log {

enum class Level : int8_t {
  kDebug = -1,
  kInfo = 0,
  kWarn = 1,
  kError = 2,
  kDPanic = 3,
  kPanic = 4,
  kFatal = 5,
};

// "DEBUG", "INFO", "WARN", "ERROR", "DPANIC", "PANIC", "FATAL".
std::string_view CapitalLevelName(Level level);
// The same in lower case.
std::string_view LowercaseLevelName(Level level);

}  // namespace tq::lib::log
