#include <utility>

#include "lib/errors/field.h"
#include "lib/gofmt/number.h"
#include "lib/log/encoder.h"
#include "lib/log/json_writer.h"

namespace tq::lib::log {
namespace {

using internal::JsonWriter;

// Attached fields are encoded once, when they are attached, and copied into
// every entry.
class JsonEncoder final : public Encoder {
 public:
  JsonEncoder(std::shared_ptr<const EncoderConfig> config, bool spaced)
      : config_(std::move(config)), spaced_(spaced) {}

  std::unique_ptr<Encoder> Clone() const override { return std::make_unique<JsonEncoder>(*this); }

  void AddFields(std::span<const Field> fields) override {
    JsonWriter w(&attached_, spaced_, config_.get());
    for (const Field& f : fields) w.AddField(f);
  }

  errors::Result<std::string> EncodeEntry(const Entry& entry,
                                          std::span<const Field> fields) override {
    const EncoderConfig& c = *config_;
    std::string buf = "{";
    JsonWriter w(&buf, spaced_, &c);
    if (!c.level_key.empty()) {
      std::string text;
      if (c.level_form) c.level_form(entry.level, &text);
      if (text.empty()) text = LowercaseLevelName(entry.level);
      w.AddString(c.level_key, text);
    }
    if (!c.time_key.empty() && entry.HasTime()) w.AddField(Time(c.time_key, entry.time));
    if (!entry.logger_name.empty() && !c.name_key.empty()) {
      w.AddString(c.name_key, entry.logger_name);
    }
    if (entry.caller.defined) {
      if (!c.caller_key.empty()) {
        std::string text;
        if (c.caller_form) c.caller_form(entry.caller, &text);
        if (text.empty()) text = entry.caller.file + ":" + gofmt::FormatInt(entry.caller.line);
        w.AddString(c.caller_key, text);
      }
      if (!c.function_key.empty()) w.AddString(c.function_key, entry.caller.function);
    }
    if (!c.message_key.empty()) w.AddString(c.message_key, entry.message);
    if (!attached_.empty()) {
      w.AddElementSeparator();
      buf += attached_;
    }
    for (const Field& f : fields) w.AddField(f);
    if (!entry.stack.empty() && !c.stacktrace_key.empty()) {
      w.AddString(c.stacktrace_key, entry.stack);
    }
    buf += '}';
    buf += c.line_ending;
    return buf;
  }

  // The attached fields and `fields`, without braces (console context).
  std::string Context(std::span<const Field> fields) const {
    std::string buf = attached_;
    JsonWriter w(&buf, spaced_, config_.get());
    for (const Field& f : fields) w.AddField(f);
    return buf;
  }

 private:
  std::shared_ptr<const EncoderConfig> config_;
  bool spaced_;
  std::string attached_;
};

class ConsoleEncoder final : public Encoder {
 public:
  explicit ConsoleEncoder(std::shared_ptr<const EncoderConfig> config)
      : config_(config), context_(config, /*spaced=*/true) {}

  std::unique_ptr<Encoder> Clone() const override {
    return std::make_unique<ConsoleEncoder>(*this);
  }

  void AddFields(std::span<const Field> fields) override { context_.AddFields(fields); }

  errors::Result<std::string> EncodeEntry(const Entry& entry,
                                          std::span<const Field> fields) override {
    const EncoderConfig& c = *config_;
    std::string line;
    bool first = true;
    auto element = [&](const std::string& text) {
      if (!first) line += c.console_separator;
      first = false;
      line += text;
    };
    if (!c.time_key.empty() && c.time_form && entry.HasTime()) {
      std::string text;
      c.time_form(entry.time, &text);
      element(text);
    }
    if (!c.level_key.empty() && c.level_form) {
      std::string text;
      c.level_form(entry.level, &text);
      element(text);
    }
    if (!entry.logger_name.empty() && !c.name_key.empty()) element(entry.logger_name);
    if (entry.caller.defined) {
      if (!c.caller_key.empty() && c.caller_form) {
        std::string text;
        c.caller_form(entry.caller, &text);
        element(text);
      }
      if (!c.function_key.empty()) element(entry.caller.function);
    }
    if (!c.message_key.empty()) {
      if (!line.empty()) line += c.console_separator;
      line += entry.message;
    }
    const std::string context = context_.Context(fields);
    if (!context.empty()) {
      if (!line.empty()) line += c.console_separator;
      line += '{';
      line += context;
      line += '}';
    }
    if (!entry.stack.empty() && !c.stacktrace_key.empty()) {
      line += '\n';
      line += entry.stack;
    }
    line += c.line_ending;
    return line;
  }

 private:
  std::shared_ptr<const EncoderConfig> config_;
  JsonEncoder context_;
};

}  // namespace

std::unique_ptr<Encoder> NewJsonEncoder(EncoderConfig config) {
  return std::make_unique<JsonEncoder>(std::make_shared<const EncoderConfig>(std::move(config)),
                                       /*spaced=*/false);
}

std::unique_ptr<Encoder> NewConsoleEncoder(EncoderConfig config) {
  return std::make_unique<ConsoleEncoder>(std::make_shared<const EncoderConfig>(std::move(config)));
}

void Iso8610WithMicroTimeForm(gofmt::WallTime t, std::string* out) {
  *out += gofmt::FormatTime(gofmt::InLocal(t), "2006-01-02T15:04:05.999999Z0700");
}

void MillisecondsDurationForm(std::chrono::nanoseconds d, std::string* out) {
  *out += gofmt::FormatFloat(static_cast<double>(d.count()) / 1e6, 'f', -1, 64);
}

void CapitalLevelForm(Level level, std::string* out) { *out += CapitalLevelName(level); }

void ShortCallerForm(const Caller& caller, std::string* out) {
  std::string_view path = caller.file;
  const size_t last = path.rfind('/');
  if (last != std::string_view::npos && last > 0) {
    const size_t before = path.rfind('/', last - 1);
    if (before != std::string_view::npos) path.remove_prefix(before + 1);
  }
  *out += path;
  *out += ':';
  *out += gofmt::FormatInt(caller.line);
}

TimeForm LayoutTimeForm(std::string layout) {
  return [layout = std::move(layout)](gofmt::WallTime t, std::string* out) {
    *out += gofmt::FormatTime(gofmt::InLocal(t), layout);
  };
}

}  // namespace tq::lib::log
