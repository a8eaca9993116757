#include "sdk/credentials/log_adapter.h"

#include <vector>

namespace tq::sdk::credentials {

namespace {

lib::log::Level LevelOf(LogLevel level) {
  switch (level) {
    case LogLevel::kDebug:
      return lib::log::Level::kDebug;
    case LogLevel::kInfo:
      return lib::log::Level::kInfo;
    case LogLevel::kWarn:
      return lib::log::Level::kWarn;
    case LogLevel::kError:
      return lib::log::Level::kError;
  }
  return lib::log::Level::kError;
}

class Adapter final : public Logger {
 public:
  explicit Adapter(lib::log::Logger logger) : logger_(std::move(logger)) {}
  bool Enabled(LogLevel level) const override { return logger_.Enabled(LevelOf(level)); }
  void Log(LogLevel level, std::string_view message, std::vector<LogField> fields) override {
    std::vector<lib::log::Field> out;
    out.reserve(fields.size());
    for (auto& f : fields) out.push_back(lib::log::String(std::move(f.key), std::move(f.value)));
    logger_.Log(LevelOf(level), message, out);
  }

 private:
  lib::log::Logger logger_;
};

}  // namespace

std::shared_ptr<Logger> LogAdapter(lib::log::Logger logger) {
  return std::make_shared<Adapter>(std::move(logger));
}

}  // namespace tq::sdk::credentials
