// The program's one JSON reader. It keeps what common readers drop: member
// order (repeated names kept twice unless refused), the literal text of
// numbers, and where every value stood in the input. It reports a fault as a
// code and a position, so that each caller words it in its own texts (Go's
// decoder, a YAML reader, the agent protocol).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq::lib::gofmt {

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

struct JsonReadOptions {
  // A \u escape of half a surrogate pair is a fault (as a YAML reader has
  // it) instead of reading as U+FFFD (as Go's decoder has it).
  bool refuse_lone_surrogates = false;
  // A member name repeated within one object is a fault.
  bool refuse_duplicate_names = false;
  // A raw tab inside a string is taken (as a YAML reader takes it).
  bool allow_tab_in_strings = false;
  // Strings are checked to be UTF-8; off for input the caller checked.
  bool check_utf8 = true;
};

// Where and why reading stopped. `pos` is the byte offset of the character
// that does not fit (the input's size when it ended too early).
struct JsonFault {
  enum class Code {
    kBeginningOfValue,   // no value starts here
    kLiteral,            // a misspelt true, false or null
    kNumberAfterMinus,   // no digit after "-"
    kNumberAfterPoint,   // no digit after the decimal point
    kNumberExponent,     // no digit in the exponent
    kStringEnd,          // the input ends inside a string
    kControlInString,    // a raw control character inside a string
    kEscape,             // an unknown character after a backslash
    kHexEscape,          // \u without four hex digits
    kLoneSurrogate,      // refused half of a surrogate pair
    kInvalidUtf8,        // invalid UTF-8 inside a string
    kObjectKey,          // no member name where one must start
    kAfterObjectKey,     // no colon after a member name
    kAfterObjectValue,   // no comma or closing brace after a member
    kAfterArrayElement,  // no comma or closing bracket after an element
    kAfterTopLevel,      // more text after the value
    kMaxDepth,           // more than 10000 nested arrays and objects
    kDuplicateName,      // a refused repeated member name
  };
  Code code = Code::kBeginningOfValue;
  size_t pos = 0;
  // kLiteral: the word being read and the character expected at `pos`.
  std::string_view literal;
  char expected = 0;
  // kDuplicateName: the name and the JSON pointer of the member.
  std::string name;
  std::string pointer;
};

// Reads exactly one JSON value with optional white space (space, tab, line
// feed, carriage return) around it. False with `fault` set on a fault.
bool ReadJson(std::string_view text, const JsonReadOptions& options, JsonValue* out,
              JsonFault* fault);

// A JSON-pointer token: "~" as "~0", "/" as "~1".
std::string JsonPointerToken(std::string_view name);

}  // namespace tq::lib::gofmt
