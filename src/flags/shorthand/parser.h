// The shorthand syntax of structured flag values: name=web,size=10,
// zones=[a,b],labels={env=prod}. Parse reads it into a tree of text,
// booleans, lists and objects; a syntax error prints the input with a caret
// under the failing byte:
//   {a=}
//      ^ non empty value is expected
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/errors/result.h"

namespace tq::flags::shorthand {

struct ShorthandValue {
  enum class Kind { kText, kBool, kList, kObject };

  // Defined out of line: the members hold this type before it is complete,
  // which some standard libraries only accept when these are not inline.
  ShorthandValue();
  ShorthandValue(const ShorthandValue&);
  ShorthandValue(ShorthandValue&&) noexcept;
  ShorthandValue& operator=(const ShorthandValue&);
  ShorthandValue& operator=(ShorthandValue&&) noexcept;
  ~ShorthandValue();

  Kind kind = Kind::kText;
  std::string text;
  bool boolean = false;
  std::vector<ShorthandValue> items;                            // kList
  std::vector<std::pair<std::string, ShorthandValue>> members;  // kObject, keys unique

  const ShorthandValue* Find(std::string_view key) const;
};

// The reasons of syntax errors; each is one shared value (use errors::Is).
lib::errors::Error ErrEof();  // "EOF"
lib::errors::Error ErrExpectedOpenBrace();
lib::errors::Error ErrExpectedComma();
lib::errors::Error ErrExpectedEquals();
lib::errors::Error ErrExpectedEof();
lib::errors::Error ErrCsvBeforeEquals();
lib::errors::Error ErrEmptyKey();
lib::errors::Error ErrEmptyValue();
lib::errors::Error ErrDuplicateKey();
lib::errors::Error ErrUnknownEscape();

// A syntax error at a byte offset of the (wrapped) input; wraps its reason.
class ShorthandParseError final : public lib::errors::Node {
 public:
  ShorthandParseError(size_t index, lib::errors::Error reason, std::string data);
  size_t index() const { return index_; }
  lib::errors::Error Unwrap() const override { return reason_; }

 private:
  size_t index_;
  lib::errors::Error reason_;
  std::string data_;
};

// How the text is wrapped before parsing: a message or map target takes
// "{...}" around text that does not begin with "{", a list target "[...]"
// around text that does not begin with "[".
enum class ShorthandTarget { kObject, kList, kOther };

// Parses `text` for a target of `target` kind. Errors: "bad encoded string
// provided" (invalid UTF-8), a ShorthandParseError, or the bare ErrEof() where
// the input ends inside a key or before a list element.
lib::errors::Result<ShorthandValue> ParseShorthand(std::string_view text, ShorthandTarget target);

}  // namespace tq::flags::shorthand
