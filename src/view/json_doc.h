// A small JSON document model for the view-driven reader: object members keep
// their order, numbers keep their literal text (so "1.0" is not an integer and
// 2^63 does not lose digits), and every value knows where it stood in the input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/errors/result.h"

namespace tq::view {

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };

  // Defined out of line: the members hold this type before it is complete,
  // which some standard libraries only accept when these are not inline.
  JsonValue();
  JsonValue(const JsonValue&);
  JsonValue(JsonValue&&) noexcept;
  JsonValue& operator=(const JsonValue&);
  JsonValue& operator=(JsonValue&&) noexcept;
  ~JsonValue();

  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;  // string value (decoded) or number literal
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;
  size_t begin = 0;  // byte range of the value in the parsed input
  size_t end = 0;

  bool is_null() const { return kind == Kind::kNull; }
  // The member named `key` (the last one when repeated), or null.
  const JsonValue* Find(std::string_view key) const;
  JsonValue* Find(std::string_view key);
};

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
