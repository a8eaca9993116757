#include "sdk/credentials/logger.h"

namespace tq::sdk::credentials {
namespace {

class Discard final : public Logger {
 public:
  bool Enabled(LogLevel) const override { return false; }
  void Log(LogLevel, std::string_view, std::vector<LogField>) override {}
};

}  // namespace

std::shared_ptr<Logger> DiscardLogger() {
  static const std::shared_ptr<Logger> logger = std::make_shared<Discard>();
  return logger;
}

}  // namespace tq::sdk::credentials
