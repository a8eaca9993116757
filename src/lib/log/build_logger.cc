#include "lib/log/build_logger.h"

#include <chrono>

#include "lib/log/error_log_json.h"

namespace tq::lib::log {
namespace {

class WriterLogSink final : public Sink {
 public:
  WriterLogSink(std::string path, std::shared_ptr<WriteSyncer> writer)
      : path_(std::move(path)), writer_(std::move(writer)) {}
  errors::Result<Opened> Build() override { return Opened{writer_, nullptr}; }
  std::string Path() const override { return path_; }

 private:
  std::string path_;
  std::shared_ptr<WriteSyncer> writer_;
};

class UnixtimeEncoder final : public Encoder {
 public:
  explicit UnixtimeEncoder(std::unique_ptr<Encoder> inner) : inner_(std::move(inner)) {}
  std::unique_ptr<Encoder> Clone() const override {
    return std::make_unique<UnixtimeEncoder>(inner_->Clone());
  }
  void AddFields(std::span<const Field> fields) override { inner_->AddFields(fields); }
  errors::Result<std::string> EncodeEntry(const Entry& entry,
                                          std::span<const Field> fields) override {
    std::vector<Field> all(fields.begin(), fields.end());
    const auto secs = std::chrono::floor<std::chrono::seconds>(entry.time.time_since_epoch());
    all.push_back(Int("unixtime", secs.count()));
    return inner_->EncodeEntry(entry, all);
  }

 private:
  std::unique_ptr<Encoder> inner_;
};

// Shares one encoder between the built logger's cores without handing
// ownership of the caller's encoder away.
class SharedEncoder final : public Encoder {
 public:
  explicit SharedEncoder(std::shared_ptr<Encoder> inner) : inner_(std::move(inner)) {}
  std::unique_ptr<Encoder> Clone() const override { return inner_->Clone(); }
  void AddFields(std::span<const Field> fields) override { inner_->AddFields(fields); }
  errors::Result<std::string> EncodeEntry(const Entry& entry,
                                          std::span<const Field> fields) override {
    return inner_->EncodeEntry(entry, fields);
  }

 private:
  std::shared_ptr<Encoder> inner_;
};

struct OpenedSinks {
  std::vector<std::shared_ptr<WriteSyncer>> targets;
  std::vector<std::function<void()>> closers;
};

void CloseSinks(const std::vector<std::function<void()>>& closers) {
  for (const auto& close : closers) close();
}

errors::Result<OpenedSinks> OpenSinks(const std::vector<std::shared_ptr<Sink>>& sinks) {
  OpenedSinks opened;
  for (const auto& sink : sinks) {
    errors::Result<Sink::Opened> r = sink->Build();
    if (!r.ok()) {
      CloseSinks(opened.closers);
      return errors::Errorf("failed to open log sink %q: %w", sink->Path(), r.error());
    }
    opened.targets.push_back(r->target);
    if (r->close) opened.closers.push_back(r->close);
  }
  return opened;
}

}  // namespace

std::shared_ptr<Sink> Writer(std::string path, std::shared_ptr<WriteSyncer> target) {
  return std::make_shared<WriterLogSink>(std::move(path), std::move(target));
}

std::shared_ptr<Sink> Stderr() { return Writer("stderr", StandardError()); }

Option WithLevel(Level level) {
  return [level](LoggerOptions* o) { o->level = level; };
}
Option WithEncoder(std::shared_ptr<Encoder> encoder) {
  return [encoder](LoggerOptions* o) { o->encoder = encoder; };
}
Option WithSink(std::shared_ptr<Sink> sink) {
  return [sink](LoggerOptions* o) { o->sinks.push_back(sink); };
}
Option WithWriterSink(std::string path, std::shared_ptr<WriteSyncer> target) {
  return WithSink(Writer(std::move(path), std::move(target)));
}
Option WithStderrSink() { return WithSink(Stderr()); }
Option WithFormat(LogFormat format) {
  return [format](LoggerOptions* o) { o->format = format; };
}
Option WithEncoderConfig(EncoderConfig config) {
  return [config](LoggerOptions* o) { o->encoder_config = config; };
}
Option WithUnixtime() {
  return [](LoggerOptions* o) { o->add_unixtime = true; };
}
Option WithStackLevel(Level level) {
  return [level](LoggerOptions* o) { o->stack_level = level; };
}
Option WithoutCaller() {
  return [](LoggerOptions* o) { o->disable_caller = true; };
}
Option WithClock(clock::Clock* clock) {
  return [clock](LoggerOptions* o) { o->clock = clock; };
}

EncoderConfig DefaultEncoderConfig() {
  EncoderConfig c;
  c.message_key = "log_message";
  c.level_key = "level";
  c.time_key = "timestamp";
  c.name_key = "log";
  c.caller_key = "caller";
  c.stacktrace_key = "stacktrace";
  c.line_ending = "\n";
  c.level_form = CapitalLevelForm;
  c.time_form = Iso8610WithMicroTimeForm;
  c.duration_form = MillisecondsDurationForm;
  c.caller_form = ShortCallerForm;
  return c;
}

std::unique_ptr<Encoder> AddUnixtime(std::unique_ptr<Encoder> inner) {
  return std::make_unique<UnixtimeEncoder>(std::move(inner));
}

errors::Result<Logger> BuildLogger(const std::vector<Option>& options) {
  LoggerOptions o;
  for (const Option& apply : options) apply(&o);
  if (o.sinks.empty()) o.sinks.push_back(Stderr());

  std::unique_ptr<Encoder> encoder;
  if (o.encoder != nullptr) {
    encoder = std::make_unique<SharedEncoder>(o.encoder);
  } else {
    EncoderConfig config = o.encoder_config.value_or(DefaultEncoderConfig());
    if (o.format == "json") {
      encoder = NewJsonEncoder(std::move(config));
    } else if (o.format == "console") {
      if (config.console_separator.empty()) config.console_separator = "\t";
      encoder = NewConsoleEncoder(std::move(config));
    } else if (o.format == "error_log_json") {
      encoder = NewErrorLogJsonEncoder();
    } else {
      return errors::Errorf("unknown log format %q", o.format);
    }
  }
  if (o.add_unixtime) encoder = AddUnixtime(std::move(encoder));

  errors::Result<OpenedSinks> opened = OpenSinks(o.sinks);
  if (!opened.ok()) return opened.error();

  std::shared_ptr<WriteSyncer> target;
  if (opened->targets.empty()) {
    target = Discard();
  } else if (opened->targets.size() == 1) {
    target = opened->targets[0];
  } else {
    target = MultiWriter(opened->targets);
  }
  Logger logger(NewCore(std::move(encoder), Lock(std::move(target)), o.level));
  return logger.WithCaller(!o.disable_caller).WithStackLevel(o.stack_level).WithClock(o.clock);
}

}  // namespace tq::lib::log
