// Go's spellings in JSON text: string escapes of the standard writer and of
// the protobuf mapping, the float notations, re-indentation and the HTML
// escape pass.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace tq::output {

// A JSON string as Go's standard writer makes it: quote, backslash and
// control characters escaped, U+2028/U+2029 escaped, invalid UTF-8 replaced
// by U+FFFD, and <, > and & as \u003c, \u003e, \u0026 when `escape_html`.
void AppendGoString(std::string* out, std::string_view s, bool escape_html);

// A JSON string as the protobuf JSON mapping makes it (no HTML escapes;
// invalid UTF-8 replaced by U+FFFD).
void AppendProtoString(std::string* out, std::string_view s);

// Shortest digits; exponent form (at least two exponent digits) when the
// decimal exponent is below -4 or at least 6: 2.5e+06 (`plain` false) or 2500000 (`plain` true).
std::string WalkFloat(double v, int bits, bool plain);

// The standard writer's and the protobuf mapping's floats: plain notation
// from 1e-6 up to below 1e21, else exponent form without a leading exponent
// zero (1e-07 is written 1e-7).
std::string EsFloat(double v, int bits);

// Re-formats compact or loose JSON text with two spaces per level, empty
// objects and arrays kept as {} and []. Fails on text that is not JSON.
lib::errors::Error IndentJson(std::string_view text, std::string* out);

// Escapes <, >, & and U+2028/U+2029 in JSON text (they occur only in strings).
std::string EscapeHtml(std::string_view json);

// Writes a generic value as Go's standard writer would: object keys in the
// value's order (sorted for nlohmann::json), no HTML escapes, floats by
// EsFloat, integers in decimal.
void AppendGenericJson(std::string* out, const nlohmann::json& v);

}  // namespace tq::output
