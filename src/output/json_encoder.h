// The protobuf-aware JSON writer of results: messages by their descriptors in
// declaration order with the schema's field names, unset fields omitted,
// Go's spelling of numbers, and values without schema by the fall-back writer.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "lib/errors/result.h"
#include "output/result.h"

namespace tq::output {

struct JSONEncoder {
  bool quote_int64 = false;  // 64-bit integer fields as JSON strings
  bool fixed_float = false;  // floats in plain notation, never with an exponent

  // The indented JSON of `value` (two spaces per level, no final line feed).
  lib::errors::Result<std::string> Encode(const Result& value) const;
  // The compact JSON of `value`.
  lib::errors::Result<std::string> EncodeRaw(const Result& value) const;
};

// The "json" format: 64-bit integers quoted.
JSONEncoder NewJSONEncoder();
// The source of the YAML form: plain floats, bare 64-bit integers.
JSONEncoder NewYAMLSourceJSONEncoder();

// The generic value of the result filter: the compact JSON with 64-bit
// integers quoted, read back.
lib::errors::Result<nlohmann::json> MarshalToJSONValue(const Result& value);

// The JSON of a view-backed message as its own record would write it: the
// overlay's order and keys, oneof members nested under the oneof's key, empty
// fields left out unless always written, well-known fields in their value
// forms. Used by the generic table.
lib::errors::Error AppendViewRecordJson(std::string* out, const google::protobuf::Message& message,
                                        const MessageOverlay& overlay);

// The fall-back writer's form of a custom value's own JSON: validated and
// compacted (no HTML escapes added).
lib::errors::Result<std::string> CompactJson(std::string_view json);

}  // namespace tq::output
