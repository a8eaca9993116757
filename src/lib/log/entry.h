// One log entry as cores and encoders see it (without its fields).
#pragma once

#include <string>

#include "lib/gofmt/time_format.h"
#include "lib/log/level.h"

namespace tq::lib::log {

// Where an entry was logged; `defined` is false when caller annotation is off.
struct Caller {
  bool defined = false;
  std::string file;
  int line = 0;
  std::string function;
};

struct Entry {
  Level level = Level::kInfo;
  gofmt::WallTime time{};  // the epoch counts as no time
  std::string logger_name;
  std::string message;
  Caller caller;
  std::string stack;  // empty when the entry carries no stack trace

  bool HasTime() const { return time.time_since_epoch().count() != 0; }
};

}  // namespace tq::lib::log
