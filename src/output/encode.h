// The encoding entry: the encoder of a format, and the steps through which a
// command's result becomes its output.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/errors/result.h"
#include "output/encoder.h"
#include "output/summary.h"
#include "output/text_registry.h"

namespace tq::output {

// Adjusts the chosen encoder before it runs.
using EncoderOption = std::function<void(Encoder*)>;
// Gives the summary encoder its columns; other encoders are left alone.
EncoderOption WithSummaryColumns(std::vector<ColumnPtr> columns);

// The encoder of `format` for `value`: "json", "yaml", "table", "summary"
// (records and lists only), else the text encoder (which may be a
// NotFoundError, returned unchanged).
lib::errors::Result<std::shared_ptr<Encoder>> GetEncoder(const std::string& format,
                                                         const Result& value);

// GetEncoder, the options, then the encoder; its failure as "encoding %s: %w".
lib::errors::Result<std::string> Encode(const std::string& format, const Result& value,
                                        const std::vector<EncoderOption>& options = {});

// A profile's output format with an optional bracketed column list:
// "summary[a, b]" gives "summary" and {"a", "b"}.
struct ParsedFormat {
  std::string format;
  std::vector<std::string> summary;
};
lib::errors::Result<ParsedFormat> ParseSummaryFormat(const std::string& format);

// The encoding of a command result: `profile_format` (may be empty; parsed as
// above) or else the command's default format, the default columns followed by
// one per extra path, the result's own marshalers, the newline rule, the
// pre-encode hook, the YAML fall-back, and "object encode failed" around what
// still fails. An empty result gives no bytes.
lib::errors::Result<std::string> EncodeResult(const Result& value,
                                              const std::string& profile_format,
                                              const std::string& default_format,
                                              const std::vector<ColumnPtr>& default_columns);

}  // namespace tq::output
