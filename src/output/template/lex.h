// The lexer of the template language: text, actions between delimiters,
// trim markers ("{{- " and " -}}"), comments, and the tokens inside actions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tq::output::tmpl {

enum class ItemType {
  kError,         // the value is the error text
  kBool,          // true or false
  kChar,          // a printable ASCII character: comma and the like
  kCharConstant,  // 'a'
  kComment,
  kComplex,  // 1+2i
  kAssign,   // =
  kDeclare,  // :=
  kEOF,
  kField,       // .Name
  kIdentifier,  // a name without a leading dot
  kLeftDelim,
  kLeftParen,
  kNumber,
  kPipe,
  kRawString,  // `...` with the quotes
  kRightDelim,
  kRightParen,
  kSpace,   // a run of blanks inside an action
  kString,  // "..." with the quotes
  kText,
  kVariable,  // $ or $name
  kKeyword,   // marks the start of the keywords below
  kBlock,
  kBreak,
  kContinue,
  kDot,
  kDefine,
  kElse,
  kEnd,
  kIf,
  kNil,
  kRange,
  kTemplate,
  kWith,
};

struct Item {
  ItemType type = ItemType::kEOF;
  size_t pos = 0;  // byte offset in the input
  std::string val;
  int line = 1;  // line of the item's start, from 1

  // The rendering in "unexpected %s" messages: EOF, the error text, <keyword>,
  // or the quoted value (cut to 10 characters and "..." when longer).
  std::string String() const;
};

class Lexer {
 public:
  // Empty delimiters mean "{{" and "}}".
  Lexer(std::string_view input, std::string_view left_delim, std::string_view right_delim);

  void SetOptions(bool emit_comment, bool break_ok, bool continue_ok) {
    emit_comment_ = emit_comment;
    break_ok_ = break_ok;
    continue_ok_ = continue_ok;
  }

  // The next item; an error item ends the input.
  Item NextItem();

 private:
  enum class State {
    kText,
    kLeftDelim,
    kComment,
    kRightDelim,
    kInsideAction,
    kSpace,
    kIdentifier,
    kField,
    kVariable,
    kChar,
    kNumber,
    kQuote,
    kRawQuote,
    kDone,  // an item was emitted
  };

  static constexpr char32_t kEof = static_cast<char32_t>(-1);

  char32_t Next();
  char32_t Peek();
  void Backup();
  Item ThisItem(ItemType t);
  State Emit(ItemType t);
  State EmitItem(Item item);
  void Ignore();
  bool Accept(std::string_view valid);
  void AcceptRun(std::string_view valid);
  State Errorf(std::string message);
  bool AtTerminator();
  std::pair<bool, bool> AtRightDelim();  // (delimiter, trim marker)
  bool ScanNumber();

  State LexText();
  State LexLeftDelim();
  State LexComment();
  State LexRightDelim();
  State LexInsideAction();
  State LexSpace();
  State LexIdentifier();
  State LexFieldOrVariable(ItemType type);
  State LexChar();
  State LexNumber();
  State LexQuote();
  State LexRawQuote();

  std::string_view input_;
  std::string left_delim_;
  std::string right_delim_;
  size_t pos_ = 0;
  size_t start_ = 0;
  bool at_eof_ = false;
  int paren_depth_ = 0;
  int line_ = 1;
  int start_line_ = 1;
  Item item_;
  bool inside_action_ = false;
  bool emit_comment_ = false;
  bool break_ok_ = true;
  bool continue_ok_ = true;
};

}  // namespace tq::output::tmpl
