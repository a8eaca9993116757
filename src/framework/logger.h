// The structured logger as the framework uses it: messages at debug and error level with typed
// fields. The run's logger (trace log, --debug copy) implements it; DiscardLogger drops all.
#pragma once

#include <string_view>
#include <vector>

#include "lib/errors/field.h"

namespace tq::framework {

using LogFields = std::vector<lib::errors::Field>;

class Logger {
 public:
  virtual ~Logger() = default;
  virtual void Debug(std::string_view message, const LogFields& fields = {}) = 0;
  virtual void Error(std::string_view message, const LogFields& fields = {}) = 0;
};

class DiscardLogger final : public Logger {
 public:
  void Debug(std::string_view, const LogFields&) override {}
  void Error(std::string_view, const LogFields&) override {}
};

}  // namespace tq::framework
