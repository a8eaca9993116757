// The older command style's output: a wrapper around a command's result that
// takes over its encoding ("json" with schema names, "json-rest" with JSON
// names, a registered table for "text", YAML otherwise, --jq), the legacy
// JSON writer, and the jq text encoder.
#pragma once

#include <memory>
#include <string>

#include "lib/errors/result.h"
#include "output/result.h"
#include "output/summary.h"
#include "output/text_registry.h"

namespace tq::output {

// Legacy JSON: a message by the protobuf JSON mapping (compact; JSON names
// when `rest`), a list of messages joined as one array with <, > and &
// escaped, other values by the standard writer.
lib::errors::Result<std::string> LegacyMarshalJSON(const Result& value, bool rest);

// How a command package's wrapper differs from the common form.
enum class LegacyVariant {
  kCommon,
  // Formats other than text, table, summary and json-rest stay as given (a
  // format no encoder knows fails instead of printing YAML).
  kStrict,
  // Database services: a byte list under "text" prints as it is.
  kDatabase,
  // Also takes the caller's summary columns; an empty summary prints YAML.
  kSummaryColumns,
};

// The wrapper. `registry` holds the tables of the command package.
class LegacyOutput : public CustomValue,
                     public PreEncodeHook,
                     public OutputMarshaler,
                     public OutputMarshalerWithSummaryColumns,
                     public NewlineChecker,
                     public JsonMarshaler {
 public:
  LegacyOutput(Result value, bool rest, std::string jq, const TextEncoderRegistry* registry,
               LegacyVariant variant = LegacyVariant::kCommon)
      : value_(std::move(value)),
        rest_(rest),
        jq_(std::move(jq)),
        registry_(registry),
        variant_(variant) {}

  std::string TypeName() const override { return "legacyoutput.legacyOutput"; }
  std::pair<std::string, Result> PreEncode(const std::string& format) const override;
  lib::errors::Result<std::string> MarshalOutput(const std::string& format) const override;
  // Only the kSummaryColumns variant uses `columns`; the others ignore them,
  // as if MarshalOutput had been called.
  lib::errors::Result<std::string> MarshalOutputWithSummaryColumns(
      const std::string& format, const std::vector<ColumnPtr>& columns) const override;
  bool NeedNewline() const override { return jq_.empty(); }
  lib::errors::Result<std::string> MarshalJSON() const override {
    return LegacyMarshalJSON(value_, rest_);
  }

 private:
  Result value_;
  bool rest_;
  std::string jq_;
  const TextEncoderRegistry* registry_;
  LegacyVariant variant_;
};

// A byte result of the older style (secrets, keys): printed exactly as it is,
// without a final line feed.
class RawBytes : public CustomValue, public PreEncodeHook, public NewlineChecker {
 public:
  explicit RawBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string TypeName() const override { return "legacyoutput.rawBytes"; }
  std::pair<std::string, Result> PreEncode(const std::string&) const override {
    return {"text", Result::Bytes(bytes_)};
  }
  bool NeedNewline() const override { return false; }

 private:
  std::string bytes_;
};

// The --jq value: the result, the expression and the format in force.
class JQValue : public CustomValue {
 public:
  JQValue(Result value, std::string expression, std::string format)
      : value_(std::move(value)), expression_(std::move(expression)), format_(std::move(format)) {}
  std::string TypeName() const override { return "legacyoutput.JQ"; }
  // The text of the query's results, one per line, with a final line feed.
  lib::errors::Result<std::string> Encode() const;

 private:
  Result value_;
  std::string expression_;
  std::string format_;
};

// Registers the text encoders of JQValue and of the table wrapper in the
// process-wide registry; idempotent.
void RegisterLegacyEncoders();

}  // namespace tq::output
