#include "output/legacy_output.h"

#include <cmath>
#include <mutex>
#include <tuple>

#include "lib/gofmt/number.h"
#include "output/encode.h"
#include "output/go_json.h"
#include "output/jq.h"
#include "output/json_encoder.h"
#include "output/jsonpath.h"
#include "output/proto_json.h"

namespace tq::output {

using lib::errors::Error;
using lib::errors::Errorf;

namespace {

// The result to print as a registered table.
class LegacyTable : public CustomValue {
 public:
  LegacyTable(Result value, const TextEncoderRegistry* registry)
      : value_(std::move(value)), registry_(registry) {}
  std::string TypeName() const override { return "legacyoutput.legacyTable"; }
  lib::errors::Result<std::string> Encode() const {
    auto enc = registry_->Get(value_);
    if (!enc.ok()) return enc.error();
    return (*enc)->Encode(value_);
  }

 private:
  Result value_;
  const TextEncoderRegistry* registry_;
};

// The result printed through a JSONPath template.
class LegacyJsonPath : public CustomValue {
 public:
  LegacyJsonPath(Result value, bool rest, std::string query)
      : value_(std::move(value)), rest_(rest), query_(std::move(query)) {}
  std::string TypeName() const override { return "legacyoutput.legacyJSONPath"; }
  lib::errors::Result<std::string> Encode() const {
    auto json = LegacyMarshalJSON(value_, rest_);
    if (!json.ok()) return json.error();
    nlohmann::json data;
    try {
      data = nlohmann::json::parse(*json);
    } catch (const nlohmann::json::exception& e) {
      return lib::errors::New(e.what());
    }
    return ExecuteJsonPath(query_, data);
  }

 private:
  Result value_;
  bool rest_;
  std::string query_;
};

std::string JqText(const nlohmann::json& v) {
  if (v.is_null()) return "";
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) {
    double d = v.get<double>();
    if (d == std::trunc(d)) return lib::gofmt::FormatFloat(d, 'f', 0);
    return lib::gofmt::FormatFloat(d, 'f', 2);
  }
  std::string compact;
  AppendGenericJson(&compact, v);
  std::string out;
  (void)IndentJson(EscapeHtml(compact), &out);
  return out;
}

}  // namespace

lib::errors::Result<std::string> LegacyMarshalJSON(const Result& value, bool rest) {
  ProtoJsonOptions options{.json_names = rest};
  if (value.kind() == Result::Kind::kMessage) {
    std::string out;
    if (value.message() == nullptr) return std::string("null");
    if (Error err = AppendProtoJson(&out, *value.message(), options)) return err;
    return out;
  }
  if (value.kind() == Result::Kind::kMessageList) {
    std::string out = "[";
    for (size_t i = 0; i < value.messages().size(); ++i) {
      if (i > 0) out += ",";
      const MessagePtr& m = value.messages()[i];
      if (m == nullptr) {
        out += "null";
      } else if (Error err = AppendProtoJson(&out, *m, options)) {
        return err;
      }
    }
    out += "]";
    return EscapeHtml(out);
  }
  auto raw = NewJSONEncoder().EncodeRaw(value);
  if (!raw.ok()) return raw.error();
  return EscapeHtml(*raw);
}

std::pair<std::string, Result> LegacyOutput::PreEncode(const std::string& format) const {
  auto with_rest = [&](bool rest) {
    return Result::Custom(std::make_shared<LegacyOutput>(value_, rest, jq_, registry_, variant_));
  };
  if (!jq_.empty()) return {"text", Result::Custom(std::make_shared<JQValue>(value_, jq_, format))};
  if (variant_ == LegacyVariant::kDatabase && format == "text" &&
      value_.kind() == Result::Kind::kBytes) {
    return {"text", value_};
  }
  auto table_or_yaml = [&]() -> std::pair<std::string, Result> {
    if (registry_ != nullptr && registry_->Get(value_).ok()) {
      return {"text", Result::Custom(std::make_shared<LegacyTable>(value_, registry_))};
    }
    return {"yaml", with_rest(rest_)};
  };
  if (variant_ == LegacyVariant::kStrict) {
    if (format == "text" || format.empty()) return table_or_yaml();
    if (format == "table" || format == "summary") return {format, value_};
    if (format == "json-rest") return {"json", with_rest(true)};
    return {format, with_rest(rest_)};
  }
  if (format == "json" || format == "yaml") return {format, with_rest(rest_)};
  if (format == "table" || format == "summary") return {format, value_};
  if (format == "json-rest") return {"json", with_rest(true)};
  if (format.rfind("jsonpath=", 0) == 0) {
    return {"text",
            Result::Custom(std::make_shared<LegacyJsonPath>(value_, rest_, format.substr(9)))};
  }
  return table_or_yaml();
}

lib::errors::Result<std::string> LegacyOutput::MarshalOutput(const std::string& format) const {
  return MarshalOutputWithSummaryColumns(format, {});
}

lib::errors::Result<std::string> LegacyOutput::MarshalOutputWithSummaryColumns(
    const std::string& format, const std::vector<ColumnPtr>& columns) const {
  auto [f, v] = PreEncode(format);
  auto enc = GetEncoder(f, v);
  bool summary_columns = variant_ == LegacyVariant::kSummaryColumns;
  if (summary_columns && format == "summary" &&
      (!enc.ok() || dynamic_cast<SummaryEncoder*>(enc->get()) == nullptr)) {
    std::tie(f, v) = PreEncode("yaml");
    enc = GetEncoder(f, v);
  }
  if (!enc.ok()) return enc.error();
  if (summary_columns) WithSummaryColumns(columns)(enc->get());
  auto out = (*enc)->Encode(v);
  if (!out.ok() && summary_columns && format == "summary" && IsEmptySummary(out.error())) {
    std::tie(f, v) = PreEncode("yaml");
    enc = GetEncoder(f, v);
    if (!enc.ok()) return enc.error();
    out = (*enc)->Encode(v);
  }
  if (!out.ok()) {
    std::string type = value_.TypeName();
    return Errorf("result encode failed: %w\t{\"type\": %q}", out.error(), type);
  }
  std::string bytes = std::move(out).value();
  if (f == "json") bytes += "\n";
  if (jq_.empty()) bytes += "\n";
  return bytes;
}

lib::errors::Result<std::string> JQValue::Encode() const {
  if (!format_.empty() && format_ != "json" && format_ != "text" && format_ != "json-rest") {
    return lib::errors::Errorf(
        "impossible to use jq flag with format (%s). Specify `--format json` or `--format "
        "json-rest`, or ommit this flag",
        format_);
  }
  auto json = LegacyMarshalJSON(value_, format_ == "json-rest");
  if (!json.ok()) return json.error();
  auto query = CompileJq(expression_);
  if (!query.ok()) {
    return Errorf("invalid json-path exporession (%s): %v", expression_, query.error());
  }
  nlohmann::json input;
  try {
    input = nlohmann::json::parse(*json);
  } catch (const nlohmann::json::exception& e) {
    return Errorf("invalid input JSON: %w", lib::errors::New(e.what()));
  }
  auto results = (*query)->Run(input);
  if (!results.ok()) return results.error();
  std::string out;
  for (size_t i = 0; i < results->size(); ++i) {
    if (i > 0) out += "\n";
    out += JqText((*results)[i]);
  }
  return out + "\n";
}

void RegisterLegacyEncoders() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto jq =
        std::make_shared<EncoderFunc>([](const Result& v) -> lib::errors::Result<std::string> {
          const auto* q = dynamic_cast<const JQValue*>(v.custom().get());
          return q->Encode();
        });
    MustRegisterTextEncoder("custom:legacyoutput.JQ", "legacyoutput.JQ", jq);
    auto table =
        std::make_shared<EncoderFunc>([](const Result& v) -> lib::errors::Result<std::string> {
          const auto* t = dynamic_cast<const LegacyTable*>(v.custom().get());
          return t->Encode();
        });
    MustRegisterTextEncoder("custom:legacyoutput.legacyTable", "legacyoutput.legacyTable", table);
    auto path =
        std::make_shared<EncoderFunc>([](const Result& v) -> lib::errors::Result<std::string> {
          const auto* p = dynamic_cast<const LegacyJsonPath*>(v.custom().get());
          return p->Encode();
        });
    MustRegisterTextEncoder("custom:legacyoutput.legacyJSONPath", "legacyoutput.legacyJSONPath",
                            path);
  });
}

}  // namespace tq::output
