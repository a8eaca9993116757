// The JSON document of the view-driven reader: the one JSON reader's values
// (object members keep their order, numbers keep their literal text, so "1.0"
// is not an integer and 2^63 does not lose digits, and every value knows where
// it stood in the input) with Go's decoder texts, and the helpers around them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/errors/result.h"
#include "lib/gofmt/json_reader.h"

namespace tq::view {

// The one JSON reader's value: member order kept, numbers as their literal
// text, every value's byte range in the input.
using JsonValue = lib::gofmt::JsonValue;

// Parses one JSON value (blanks around it allowed). Strings must be valid
// UTF-8. Errors read like Go's: "invalid character 'x' looking for beginning
// of value", "unexpected end of JSON input".
lib::errors::Result<JsonValue> ParseJson(std::string_view input);

// The word Go's decoder uses for a value's kind in type errors: "string",
// "number", "bool", "array", "object", "null".
std::string_view KindWord(const JsonValue& v);

// Compact JSON text of `v` (strings escaped as WriteJsonString does).
std::string ToJsonText(const JsonValue& v);

// Appends `s` as a JSON string the way the strict writer does: only what JSON
// requires is escaped ("<", ">" and "&" stay), control characters as \n, \r,
// \t, \b, \f or \u00XX, U+2028 and U+2029 escaped. False on invalid UTF-8.
bool AppendJsonString(std::string* out, std::string_view s);

// Go's encoding/json spelling of a float: plain notation from 1e-6 to below
// 1e21, else exponent form with at least one exponent digit ("1e-07" is
// "1e-7"). `bit_size` 32 formats at single precision. NaN and infinities are
// refused with "json: unsupported value: NaN".
lib::errors::Result<std::string> JsonFloat(double v, int bit_size);

// Standard base64 with padding, strict on reading (Go's StdEncoding).
std::string Base64Encode(std::string_view data);
lib::errors::Result<std::string> Base64Decode(std::string_view text);

}  // namespace tq::view

namespace tq::view {

// Go's decoding of one JSON value into a scalar of a given width. On a
// mismatch they return false and set `value_desc` to what Go's type error
// names: the kind word ("string", "bool", ...) or "number <literal>" for a
// number that does not fit.
bool JsonToInt(const JsonValue& v, int bits, int64_t* out, std::string* value_desc);
bool JsonToUint(const JsonValue& v, int bits, uint64_t* out, std::string* value_desc);
bool JsonToFloat(const JsonValue& v, int bits, double* out, std::string* value_desc);

// "json: cannot unmarshal <value_desc> into Go value of type <type>".
lib::errors::Error GoValueTypeError(std::string_view value_desc, std::string_view type);

}  // namespace tq::view
