#include "lib/log/error_log_json.h"

#include <optional>
#include <vector>

namespace tq::lib::log {
namespace {

EncoderConfig ValueForms() {
  EncoderConfig c;
  c.level_form = CapitalLevelForm;
  c.time_form = Iso8610WithMicroTimeForm;
  c.duration_form = MillisecondsDurationForm;
  c.caller_form = ShortCallerForm;
  c.line_ending = "\n";
  return c;
}

EncoderConfig TopLevelConfig() {
  EncoderConfig c = ValueForms();
  c.message_key = "message";
  c.level_key = "level";
  c.time_key = "timestamp";
  c.name_key = "name";
  c.caller_key = "caller";
  return c;
}

EncoderConfig FieldsConfig() {
  EncoderConfig c = ValueForms();
  c.stacktrace_key = "stacktrace";
  return c;
}

class ErrorLogJsonEncoder final : public Encoder {
 public:
  ErrorLogJsonEncoder(std::shared_ptr<Encoder> out, std::unique_ptr<Encoder> fields)
      : out_(std::move(out)), fields_(std::move(fields)) {}

  std::unique_ptr<Encoder> Clone() const override {
    return std::make_unique<ErrorLogJsonEncoder>(out_, fields_->Clone());
  }

  // Attached fields belong inside "fields".
  void AddFields(std::span<const Field> fields) override { fields_->AddFields(fields); }

  errors::Result<std::string> EncodeEntry(const Entry& entry,
                                          std::span<const Field> fields) override {
    std::optional<Field> unixtime;
    std::vector<Field> rest;
    rest.reserve(fields.size());
    for (const Field& f : fields) {
      if (f.key == "unixtime") {
        unixtime = f;
      } else {
        rest.push_back(f);
      }
    }
    std::span<const Field> top;
    if (unixtime) top = std::span<const Field>(&*unixtime, 1);
    errors::Result<std::string> head = out_->EncodeEntry(entry, top);
    if (!head.ok()) return head.error();
    errors::Result<std::string> nested = fields_->EncodeEntry(entry, rest);
    if (!nested.ok()) return nested.error();
    std::string line = std::move(*head);
    line.resize(line.size() - 2);  // "}\n"
    line += ",\"fields\":";
    line.append(*nested, 0, nested->size() - 1);  // without its line feed
    line += "}\n";
    return line;
  }

 private:
  std::shared_ptr<Encoder> out_;  // never carries attached fields, so clones share it
  std::unique_ptr<Encoder> fields_;
};

}  // namespace

std::unique_ptr<Encoder> NewErrorLogJsonEncoder() {
  return std::make_unique<ErrorLogJsonEncoder>(NewJsonEncoder(TopLevelConfig()),
                                               NewJsonEncoder(FieldsConfig()));
}

}  // namespace tq::lib::log
