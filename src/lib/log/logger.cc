#include "lib/log/logger.h"

#include "lib/gofmt/time_format.h"
#include "lib/log/stack.h"

namespace tq::lib::log {
namespace {

clock::Clock& RealClockInstance() {
  static auto* real = new clock::RealClock();  // never destroyed: loggers may outlive statics
  return *real;
}

}  // namespace

Logger::Logger(std::shared_ptr<Core> core) : core_(std::move(core)) {}

Logger Logger::Named(std::string_view name) const {
  if (name.empty()) return *this;
  Logger l = *this;
  l.name_ = name_.empty() ? std::string(name) : name_ + "." + std::string(name);
  return l;
}

Logger Logger::With(std::span<const Field> fields) const {
  if (fields.empty() || core_ == nullptr) return *this;
  Logger l = *this;
  l.core_ = core_->With(fields);
  return l;
}

Logger Logger::WithCaller(bool on) const {
  Logger l = *this;
  l.add_caller_ = on;
  return l;
}

Logger Logger::WithStackLevel(Level level) const {
  Logger l = *this;
  l.stack_level_ = level;
  return l;
}

Logger Logger::WithErrorOutput(std::shared_ptr<WriteSyncer> out) const {
  Logger l = *this;
  l.error_output_ = std::move(out);
  return l;
}

Logger Logger::WithClock(clock::Clock* clock) const {
  Logger l = *this;
  l.clock_ = clock;
  return l;
}

void Logger::Log(Level level, std::string_view message, std::span<const Field> fields,
                 Where where) const {
  if (!Enabled(level)) return;
  Write(level, message, fields, where.file_name(), static_cast<int>(where.line()),
        where.function_name());
}

void Logger::LogAt(Level level, std::string_view message, std::span<const Field> fields,
                   const char* file, int line) const {
  if (!Enabled(level)) return;
  Write(level, message, fields, file, line, "");
}

void Logger::Write(Level level, std::string_view message, std::span<const Field> fields,
                   const char* file, int line, const char* function) const {
  clock::Clock& clock = clock_ != nullptr ? *clock_ : RealClockInstance();
  Entry entry;
  entry.level = level;
  entry.time = clock.Now().Wall();
  entry.logger_name = name_;
  entry.message = std::string(message);
  if (add_caller_) {
    entry.caller =
        Caller{true, file != nullptr ? file : "", line, function != nullptr ? function : ""};
  }
  // Skip this function, Log/LogAt and the inline Debug/Info/... wrapper.
  if (level >= stack_level_) entry.stack = TakeStacktrace(2);
  if (errors::Error err = core_->Write(entry, fields)) {
    std::shared_ptr<WriteSyncer> out = error_output_ != nullptr ? error_output_ : StandardError();
    out->Write(
        gofmt::FormatTime(gofmt::InLocal(entry.time), "2006-01-02 15:04:05.999999999 -0700 MST") +
        " write error: " + err.Text() + "\n");
    out->Sync();
  }
}

errors::Error Logger::Sync() const {
  if (core_ == nullptr) return {};
  return core_->Sync();
}

}  // namespace tq::lib::log
