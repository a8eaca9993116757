// The agent protocol's JSON values, read by the one JSON reader (lib/gofmt)
// with what the protocol needs and common readers drop: the text of every
// value as written (numbers are passed on exactly as the caller spelled them,
// ready-made JSON is embedded unchanged), member order, and JSON pointers of
// faults. Duplicate member names and invalid UTF-8 are syntax errors.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq::agent {

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  std::string raw;  // the value's text as written, without surrounding white space
  bool boolean = false;
  std::string text;  // a string's decoded content
  std::vector<std::pair<std::string, JsonValue>> members;
  std::vector<JsonValue> elements;

  bool is_null() const { return kind == Kind::kNull; }
  bool is_object() const { return kind == Kind::kObject; }
  bool is_array() const { return kind == Kind::kArray; }
  bool is_string() const { return kind == Kind::kString; }
  // The member named exactly `name`, or null.
  const JsonValue* Find(std::string_view name) const;
  // The last member whose name equals `name` ignoring ASCII case, or null: a lenient reader
  // lets a later spelling of a member overwrite an earlier one.
  const JsonValue* FindFold(std::string_view name) const;
};

struct JsonSyntaxError {
  std::string message;
  // The pointer of the faulty member when the fault is tied to one.
  std::optional<std::string> pointer;
};

// Exactly one JSON value with optional white space around it.
struct JsonParse {
  std::optional<JsonValue> value;
  JsonSyntaxError error;  // when value is empty
};
JsonParse ParseJson(std::string_view text);

// A JSON-pointer token: "~" as "~0", "/" as "~1".
std::string PointerToken(std::string_view name);

// A JSON string literal of valid UTF-8 `text`: Go's escapes, with "<", ">",
// "&", U+2028 and U+2029 written as \u escapes.
std::string QuoteJson(std::string_view text);

// `json` (valid JSON) without white space outside strings.
std::string CompactJson(std::string_view json);

// Escapes "<", ">", "&", U+2028 and U+2029 of compact, valid JSON. They can
// only appear inside strings, so the text stays the same JSON value.
std::string EscapeHtmlInJson(std::string_view json);

// True when `text` is valid UTF-8.
bool ValidUtf8(std::string_view text);

// Leading JSON white space (space, tab, carriage return, line feed) removed.
std::string_view TrimJsonSpace(std::string_view text);

}  // namespace tq::agent
