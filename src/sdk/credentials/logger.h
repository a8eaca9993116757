// The log the local-token credentials write to: a level, a message and typed
// fields rendered as text. It stands in for the structured logger, which
// adapts to it; by default everything is discarded. Tokens never reach it
// unmasked (lib/mask/forms.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq::sdk::credentials {

enum class LogLevel { kDebug, kInfo, kWarn, kError };

struct LogField {
  std::string key;
  std::string value;
};

class Logger {
 public:
  virtual ~Logger() = default;
  // False lets callers skip building fields.
  virtual bool Enabled(LogLevel level) const = 0;
  virtual void Log(LogLevel level, std::string_view message, std::vector<LogField> fields) = 0;
};

// A credential that takes the run's logger when the SDK is built.
class LogInjector {
 public:
  virtual ~LogInjector() = default;
  virtual void InjectLogger(std::shared_ptr<Logger> logger) = 0;
};

// A logger that discards everything.
std::shared_ptr<Logger> DiscardLogger();

}  // namespace tq::sdk::credentials
