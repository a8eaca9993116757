// Filtering and encoding of command results through the output layer: a result that the
// output encoders know (an output::Result, a text, a list of texts) goes through the query
// and the encoders; any other value keeps the framework's plain encoding.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/encoder.h"
#include "framework/value.h"
#include "lib/errors/result.h"
#include "output/result.h"

namespace tq::deps {

// The output layer's form of `value`, or nullopt for a value it does not know.
std::optional<output::Result> ToOutputResult(const framework::Value& value);

// `query` (a jq program) applied to `value`; an empty query gives the value unchanged. A value
// that the output layer does not know fails with "can't marshal for query: %v".
lib::errors::Result<framework::Value> FilterValue(const framework::Value& value,
                                                  const std::string& query);

// The bytes of `value`: the profile's format (summary lists parsed), else the command's
// default; `fallback` encodes values the output layer does not know.
lib::errors::Result<std::string> EncodeValue(const framework::Value& value,
                                             const std::string& profile_format,
                                             const std::vector<std::string>& profile_summary,
                                             std::string_view default_format,
                                             const std::vector<framework::Column>& columns,
                                             framework::Encoder& fallback);

}  // namespace tq::deps
