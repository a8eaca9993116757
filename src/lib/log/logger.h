// The structured logger: levelled entries with typed fields, named and derived
// loggers. A Logger is a cheap value; copies share their core.
//
//   log::Logger l = ...;
//   l.Named("grpc").With({log::String("request_id", id)}).Debug("Request x");
#pragma once

#include <initializer_list>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/clock/clock.h"
#include "lib/log/core.h"
#include "lib/log/field.h"
#include "lib/log/level.h"
#include "lib/log/write_syncer.h"

namespace tq::lib::log {

class Logger {
 public:
  // A logger that discards everything: no output and no level enabled, so
  // nothing is encoded or written.
  Logger() = default;
  explicit Logger(std::shared_ptr<Core> core);

  // Named("grpc"): the name, or "<name>.grpc" when the logger has one already.
  Logger Named(std::string_view name) const;
  // A logger that writes `fields` before the fields of each entry.
  Logger With(std::span<const Field> fields) const;
  Logger With(std::initializer_list<Field> fields) const {
    return With(std::span<const Field>(fields.begin(), fields.size()));
  }
  // Caller annotation on or off.
  Logger WithCaller(bool on) const;
  // Entries at or above `level` carry the caller's stack trace.
  Logger WithStackLevel(Level level) const;
  // Where failures to write entries are reported.
  Logger WithErrorOutput(std::shared_ptr<WriteSyncer> out) const;
  // The source of the entries' times; `clock` must outlive the logger.
  Logger WithClock(clock::Clock* clock) const;

  const std::string& name() const { return name_; }
  bool Enabled(Level level) const { return core_ != nullptr && core_->Enabled(level); }

  using Fields = std::initializer_list<Field>;
  using Where = std::source_location;
  void Debug(std::string_view message, Fields fields = {}, Where where = Where::current()) const {
    Log(Level::kDebug, message, Span(fields), where);
  }
  void Info(std::string_view message, Fields fields = {}, Where where = Where::current()) const {
    Log(Level::kInfo, message, Span(fields), where);
  }
  void Warn(std::string_view message, Fields fields = {}, Where where = Where::current()) const {
    Log(Level::kWarn, message, Span(fields), where);
  }
  void Error(std::string_view message, Fields fields = {}, Where where = Where::current()) const {
    Log(Level::kError, message, Span(fields), where);
  }
  // An entry at any level. Entries at the panic and fatal levels are written
  // and flushed like others; ending the process is left to the caller.
  void Log(Level level, std::string_view message, std::span<const Field> fields,
           Where where = Where::current()) const;
  // The same with the caller given as file and line (for adapters of other
  // libraries' logs, which know where their entries come from).
  void LogAt(Level level, std::string_view message, std::span<const Field> fields, const char* file,
             int line) const;

  // Flushes the core's targets.
  errors::Error Sync() const;

 private:
  static std::span<const Field> Span(Fields f) { return {f.begin(), f.size()}; }
  void Write(Level level, std::string_view message, std::span<const Field> fields, const char* file,
             int line, const char* function) const;

  std::shared_ptr<Core> core_;
  std::string name_;
  bool add_caller_ = false;
  Level stack_level_ = static_cast<Level>(static_cast<int>(Level::kFatal) + 1);
  std::shared_ptr<WriteSyncer> error_output_;  // null: standard error
  clock::Clock* clock_ = nullptr;              // null: the real clock
};

}  // namespace tq::lib::log
