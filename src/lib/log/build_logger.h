// Building a logger from a list of options: the encoder (by format or
// given), the level, the sinks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/errors/result.h"
#include "lib/log/encoder.h"
#include "lib/log/logger.h"
#include "lib/log/write_syncer.h"

namespace tq::lib::log {

// "json", "console" or "error_log_json".
using LogFormat = std::string;

// A named output.
class Sink {
 public:
  virtual ~Sink() = default;
  struct Opened {
    std::shared_ptr<WriteSyncer> target;
    std::function<void()> close;  // may be empty
  };
  virtual errors::Result<Opened> Build() = 0;
  // The label used in error texts.
  virtual std::string Path() const = 0;
};

// A sink over a ready target; Build never fails and closes nothing.
std::shared_ptr<Sink> Writer(std::string path, std::shared_ptr<WriteSyncer> target);
// Writer("stderr", the process's standard error).
std::shared_ptr<Sink> Stderr();

struct LoggerOptions {
  Level level = Level::kWarn;
  Level stack_level = static_cast<Level>(static_cast<int>(Level::kFatal) + 1);
  bool disable_caller = false;
  bool add_unixtime = false;
  LogFormat format = "console";
  std::optional<EncoderConfig> encoder_config;
  std::shared_ptr<Encoder> encoder;  // when set, format and encoder_config are not used
  std::vector<std::shared_ptr<Sink>> sinks;
  clock::Clock* clock = nullptr;  // the entries' time source; null: the real clock
};

using Option = std::function<void(LoggerOptions*)>;

Option WithLevel(Level level);
Option WithEncoder(std::shared_ptr<Encoder> encoder);
Option WithSink(std::shared_ptr<Sink> sink);
Option WithWriterSink(std::string path, std::shared_ptr<WriteSyncer> target);
Option WithStderrSink();
Option WithFormat(LogFormat format);
Option WithEncoderConfig(EncoderConfig config);
Option WithUnixtime();
Option WithStackLevel(Level level);
Option WithoutCaller();
Option WithClock(clock::Clock* clock);

// Message "log_message", level "level" (capital names), time "timestamp"
// (Iso8610WithMicroTimeForm), name "log", caller "caller" (short form),
// stack trace "stacktrace", durations in floating milliseconds, line feed.
EncoderConfig DefaultEncoderConfig();

// Wraps `inner` so that every entry gets one more field "unixtime": the
// entry's time in whole seconds since 1970-01-01 UTC.
std::unique_ptr<Encoder> AddUnixtime(std::unique_ptr<Encoder> inner);

// A new logger. Without sinks it writes to standard error. Fails with
// "unknown log format %q" for another format (nothing is opened), and with
// "failed to open log sink %q: %w" when a sink fails (those opened before it
// are closed).
errors::Result<Logger> BuildLogger(const std::vector<Option>& options);

}  // namespace tq::lib::log
