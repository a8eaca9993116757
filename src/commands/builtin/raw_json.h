// A JSON reader and re-indenter that keeps what it does not own: member order inside values,
// number spelling and string escapes as written. Syntax errors read as Go's encoding/json
// reports them, since callers wrap them into user-visible messages.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/errors/result.h"

namespace tq::commands::builtin::rawjson {

struct Value {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  // The literal as written: true/false/null, the number's spelling, or the string with its
  // quotes and escapes.
  std::string text;
  std::vector<std::pair<std::string, Value>> members;  // raw key text (quoted) and value
  std::vector<Value> items;
  // Where the value lies in the parsed text.
  size_t begin = 0;
  size_t end = 0;
};

// Parses one JSON value with optional surrounding white space; a syntax error reads like
// "invalid character '}' looking for beginning of object key string".
lib::errors::Result<Value> Parse(std::string_view text);

// The word for a value's type in a type error ("object", "array", "string", "number", "bool").
std::string KindName(Value::Kind kind);

// "json: cannot unmarshal <kind> into Go value of type <type>".
lib::errors::Error TypeError(Value::Kind kind, std::string_view type);

// The content of a string literal (with its quotes): escapes decoded, bad UTF-8 and lone
// surrogates as U+FFFD.
std::string Unquote(std::string_view literal);

// `text` as a JSON string literal with <, > and & escaped (\u003c, \u003e, \u0026), and
// U+2028, U+2029 and control characters escaped; invalid UTF-8 becomes \ufffd.
std::string Quote(std::string_view text);

// Appends `value` re-indented with two blanks per level, `depth` levels in; strings and
// numbers keep their spelling except that <, >, &, U+2028 and U+2029 inside strings become
// escapes.
void AppendIndented(const Value& value, int depth, std::string* out);

}  // namespace tq::commands::builtin::rawjson
