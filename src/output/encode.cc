#include "output/encode.h"

#include "lib/errors/client_error.h"
#include "lib/errors/structured.h"
#include "lib/gofmt/space.h"
#include "output/json_encoder.h"
#include "output/nested_table.h"
#include "output/yaml_encoder.h"

namespace tq::output {

using lib::errors::Error;
using lib::errors::Errorf;

namespace {

class JsonFormatEncoder : public Encoder {
 public:
  lib::errors::Result<std::string> Encode(const Result& value) override {
    return NewJSONEncoder().Encode(value);
  }
};

class YamlFormatEncoder : public Encoder {
 public:
  lib::errors::Result<std::string> Encode(const Result& value) override {
    return yaml_.Encode(value);
  }

 private:
  YAMLEncoder yaml_ = NewYAMLEncoder();
};

bool IsRecordOrList(const Result& value) {
  switch (value.kind()) {
    case Result::Kind::kMessage:
      return value.message() != nullptr;
    case Result::Kind::kMessageList:
    case Result::Kind::kTextList:
    case Result::Kind::kBytes:
      return true;
    case Result::Kind::kGeneric:
      return value.generic().is_array();
    case Result::Kind::kCustom:
      return value.As<RecordRows>() != nullptr;
    default:
      return false;
  }
}

}  // namespace

EncoderOption WithSummaryColumns(std::vector<ColumnPtr> columns) {
  return [columns = std::move(columns)](Encoder* e) {
    if (auto* s = dynamic_cast<SummaryEncoder*>(e)) s->SetColumns(columns);
  };
}

lib::errors::Result<std::shared_ptr<Encoder>> GetEncoder(const std::string& format,
                                                         const Result& value) {
  if (format == "json") return std::shared_ptr<Encoder>(std::make_shared<JsonFormatEncoder>());
  if (format == "yaml") return std::shared_ptr<Encoder>(std::make_shared<YamlFormatEncoder>());
  if (format == "table") {
    return std::shared_ptr<Encoder>(
        std::make_shared<EncoderFunc>([](const Result& v) -> lib::errors::Result<std::string> {
          auto t = ConvertTable("", v);
          if (!t.ok()) return Errorf("convert to table: %w", t.error());
          return (*t)->Render();
        }));
  }
  if (format == "summary" && IsRecordOrList(value)) {
    return std::shared_ptr<Encoder>(std::make_shared<SummaryEncoder>());
  }
  return GetTextEncoder(value);
}

lib::errors::Result<std::string> Encode(const std::string& format, const Result& value,
                                        const std::vector<EncoderOption>& options) {
  auto enc = GetEncoder(format, value);
  if (!enc.ok()) return enc.error();
  for (const EncoderOption& o : options) o(enc->get());
  auto out = (*enc)->Encode(value);
  if (!out.ok()) return Errorf("encoding %s: %w", format, out.error());
  return out;
}

lib::errors::Result<ParsedFormat> ParseSummaryFormat(const std::string& format) {
  ParsedFormat parsed{format, {}};
  if (format.rfind("summary", 0) != 0 || format.size() == 7) return parsed;
  std::string rest = format.substr(7);
  if (rest.size() < 2 || rest.front() != '[' || rest.back() != ']') {
    return Errorf(
        "summary format: %w",
        lib::errors::ClientErrorf("Invalid format summary value %q.\nExample: %s\n", rest,
                                  "summary || summary[name, instance.id, instance.disks[0].size]"));
  }
  parsed.format = "summary";
  std::string inner = rest.substr(1, rest.size() - 2);
  size_t start = 0;
  for (;;) {
    size_t comma = inner.find(',', start);
    std::string piece =
        inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    parsed.summary.emplace_back(lib::gofmt::TrimSpace(piece));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parsed;
}

lib::errors::Result<std::string> EncodeResult(const Result& value,
                                              const std::string& profile_format,
                                              const std::string& default_format,
                                              const std::vector<ColumnPtr>& default_columns) {
  std::string format = default_format;
  std::vector<ColumnPtr> columns = default_columns;
  if (!profile_format.empty()) {
    auto parsed = ParseSummaryFormat(profile_format);
    if (!parsed.ok()) return parsed.error();
    format = parsed->format;
    for (const std::string& path : parsed->summary) {
      if (!path.empty()) columns.push_back(NewColumnFromPath(path));
    }
  }
  if (const auto* own = value.As<OutputMarshalerWithSummaryColumns>()) {
    return own->MarshalOutputWithSummaryColumns(format, columns);
  }
  if (const auto* own = value.As<OutputMarshaler>()) return own->MarshalOutput(format);
  if (value.empty()) return std::string();

  bool newline = true;
  if (const auto* nl = value.As<NewlineChecker>()) newline = nl->NeedNewline();
  Result current = value;
  if (const auto* hook = value.As<PreEncodeHook>()) {
    auto [f, v] = hook->PreEncode(format);
    format = std::move(f);
    current = std::move(v);
  }
  if (format.empty()) format = "text";

  auto out = Encode(format, current, {WithSummaryColumns(columns)});
  if (!out.ok() && (IsNotFound(out.error()) || IsEmptySummary(out.error()))) {
    out = Encode("yaml", current);
  }
  if (!out.ok()) return lib::errors::WithMessageFields(out.error(), "object encode failed");
  std::string bytes = std::move(out).value();
  if (newline && (bytes.empty() || bytes.back() != '\n')) bytes.push_back('\n');
  return bytes;
}

}  // namespace tq::output
