#include "output/template/lex.h"

#include <algorithm>

#include "lib/gofmt/utf8.h"
#include "output/template/format.h"
#include "output/template/unicode.h"
#include "output/template/value.h"

namespace tq::output::tmpl {
namespace {

namespace gofmt = ::tq::lib::gofmt;

constexpr std::string_view kSpaceChars = " \t\r\n";
constexpr char kTrimMarker = '-';
constexpr size_t kTrimMarkerLen = 2;  // the marker and the blank beside it
constexpr std::string_view kLeftComment = "/*";
constexpr std::string_view kRightComment = "*/";

bool IsSpace(char32_t r) { return r == ' ' || r == '\t' || r == '\r' || r == '\n'; }

bool IsAlphaNumeric(char32_t r) { return r == '_' || IsLetter(r) || IsDigit(r); }

bool HasLeftTrimMarker(std::string_view s) {
  return s.size() >= 2 && s[0] == kTrimMarker && IsSpace(static_cast<unsigned char>(s[1]));
}

bool HasRightTrimMarker(std::string_view s) {
  return s.size() >= 2 && IsSpace(static_cast<unsigned char>(s[0])) && s[1] == kTrimMarker;
}

size_t RightTrimLength(std::string_view s) {
  size_t n = s.find_last_not_of(kSpaceChars);
  return n == std::string_view::npos ? s.size() : s.size() - n - 1;
}

size_t LeftTrimLength(std::string_view s) {
  size_t n = s.find_first_not_of(kSpaceChars);
  return n == std::string_view::npos ? s.size() : n;
}

int CountNewlines(std::string_view s) {
  return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

bool ContainsRune(std::string_view valid, char32_t r) {
  return r < 0x80 && valid.find(static_cast<char>(r)) != std::string_view::npos;
}

ItemType KeywordOf(std::string_view word) {
  if (word == ".") return ItemType::kDot;
  if (word == "block") return ItemType::kBlock;
  if (word == "break") return ItemType::kBreak;
  if (word == "continue") return ItemType::kContinue;
  if (word == "define") return ItemType::kDefine;
  if (word == "else") return ItemType::kElse;
  if (word == "end") return ItemType::kEnd;
  if (word == "if") return ItemType::kIf;
  if (word == "range") return ItemType::kRange;
  if (word == "nil") return ItemType::kNil;
  if (word == "template") return ItemType::kTemplate;
  if (word == "with") return ItemType::kWith;
  return ItemType::kError;  // not a keyword
}

// Go's %#U of a rune: U+005B '['.
std::string SharpU(char32_t r) {
  const Value arg = Value::Int(r, Int32Type());
  return Sprintf("%#U", std::span<const Value>(&arg, 1));
}

std::string QuoteText(std::string_view s) {
  const Value arg = Value::String(std::string(s));
  return Sprintf("%q", std::span<const Value>(&arg, 1));
}

}  // namespace

std::string Item::String() const {
  if (type == ItemType::kEOF) return "EOF";
  if (type == ItemType::kError) return val;
  if (type > ItemType::kKeyword) return "<" + val + ">";
  const Value arg = Value::String(val);
  if (val.size() > 10) return Sprintf("%.10q...", std::span<const Value>(&arg, 1));
  return Sprintf("%q", std::span<const Value>(&arg, 1));
}

Lexer::Lexer(std::string_view input, std::string_view left_delim, std::string_view right_delim)
    : input_(input),
      left_delim_(left_delim.empty() ? "{{" : left_delim),
      right_delim_(right_delim.empty() ? "}}" : right_delim) {}

char32_t Lexer::Next() {
  if (pos_ >= input_.size()) {
    at_eof_ = true;
    return kEof;
  }
  auto d = gofmt::DecodeRune(input_.substr(pos_));
  pos_ += d.width;
  if (d.rune == '\n') ++line_;
  return d.rune;
}

char32_t Lexer::Peek() {
  char32_t r = Next();
  Backup();
  return r;
}

void Lexer::Backup() {
  if (at_eof_ || pos_ == 0) return;
  // Step back over the last rune the way Go's DecodeLastRune sees it.
  size_t end = pos_;
  size_t start = end - 1;
  size_t width = 1;
  char32_t r = static_cast<unsigned char>(input_[start]);
  if (r >= 0x80) {
    size_t lim = end >= 4 ? end - 4 : 0;
    size_t s = start;
    while (s > lim && (static_cast<unsigned char>(input_[s]) & 0xC0) == 0x80) --s;
    auto d = gofmt::DecodeRune(input_.substr(s, end - s));
    if (s + d.width == end) {
      r = d.rune;
      width = d.width;
    } else {
      r = gofmt::kRuneError;
    }
  }
  pos_ -= width;
  if (r == '\n') --line_;
}

Item Lexer::ThisItem(ItemType t) {
  Item i{t, start_, std::string(input_.substr(start_, pos_ - start_)), start_line_};
  start_ = pos_;
  start_line_ = line_;
  return i;
}

Lexer::State Lexer::Emit(ItemType t) { return EmitItem(ThisItem(t)); }

Lexer::State Lexer::EmitItem(Item item) {
  item_ = std::move(item);
  return State::kDone;
}

void Lexer::Ignore() {
  line_ += CountNewlines(input_.substr(start_, pos_ - start_));
  start_ = pos_;
  start_line_ = line_;
}

bool Lexer::Accept(std::string_view valid) {
  if (ContainsRune(valid, Next())) return true;
  Backup();
  return false;
}

void Lexer::AcceptRun(std::string_view valid) {
  while (ContainsRune(valid, Next())) {
  }
  Backup();
}

Lexer::State Lexer::Errorf(std::string message) {
  item_ = Item{ItemType::kError, start_, std::move(message), start_line_};
  start_ = 0;
  pos_ = 0;
  input_ = input_.substr(0, 0);
  return State::kDone;
}

Item Lexer::NextItem() {
  item_ = Item{ItemType::kEOF, pos_, "EOF", start_line_};
  State state = inside_action_ ? State::kInsideAction : State::kText;
  for (;;) {
    switch (state) {
      case State::kText:
        state = LexText();
        break;
      case State::kLeftDelim:
        state = LexLeftDelim();
        break;
      case State::kComment:
        state = LexComment();
        break;
      case State::kRightDelim:
        state = LexRightDelim();
        break;
      case State::kInsideAction:
        state = LexInsideAction();
        break;
      case State::kSpace:
        state = LexSpace();
        break;
      case State::kIdentifier:
        state = LexIdentifier();
        break;
      case State::kField:
        state = LexFieldOrVariable(ItemType::kField);
        break;
      case State::kVariable:
        state =
            AtTerminator() ? Emit(ItemType::kVariable) : LexFieldOrVariable(ItemType::kVariable);
        break;
      case State::kChar:
        state = LexChar();
        break;
      case State::kNumber:
        state = LexNumber();
        break;
      case State::kQuote:
        state = LexQuote();
        break;
      case State::kRawQuote:
        state = LexRawQuote();
        break;
      case State::kDone:
        return item_;
    }
  }
}

Lexer::State Lexer::LexText() {
  size_t x = input_.find(left_delim_, pos_);
  if (x != std::string_view::npos) {
    if (x > pos_) {
      pos_ = x;
      size_t trim_length = 0;
      size_t delim_end = pos_ + left_delim_.size();
      if (HasLeftTrimMarker(input_.substr(delim_end))) {
        trim_length = RightTrimLength(input_.substr(start_, pos_ - start_));
      }
      pos_ -= trim_length;
      line_ += CountNewlines(input_.substr(start_, pos_ - start_));
      Item i = ThisItem(ItemType::kText);
      pos_ += trim_length;
      Ignore();
      if (!i.val.empty()) return EmitItem(std::move(i));
    }
    return State::kLeftDelim;
  }
  pos_ = input_.size();
  if (pos_ > start_) {
    line_ += CountNewlines(input_.substr(start_, pos_ - start_));
    return Emit(ItemType::kText);
  }
  return Emit(ItemType::kEOF);
}

std::pair<bool, bool> Lexer::AtRightDelim() {
  std::string_view rest = input_.substr(std::min(pos_, input_.size()));
  if (HasRightTrimMarker(rest) && rest.substr(kTrimMarkerLen).starts_with(right_delim_))
    return {true, true};
  if (rest.starts_with(right_delim_)) return {true, false};
  return {false, false};
}

Lexer::State Lexer::LexLeftDelim() {
  pos_ += left_delim_.size();
  bool trim_space = HasLeftTrimMarker(input_.substr(pos_));
  size_t after_marker = trim_space ? kTrimMarkerLen : 0;
  if (input_.substr(pos_ + after_marker).starts_with(kLeftComment)) {
    pos_ += after_marker;
    Ignore();
    return State::kComment;
  }
  Item i = ThisItem(ItemType::kLeftDelim);
  inside_action_ = true;
  pos_ += after_marker;
  Ignore();
  paren_depth_ = 0;
  return EmitItem(std::move(i));
}

Lexer::State Lexer::LexComment() {
  pos_ += kLeftComment.size();
  size_t x = input_.find(kRightComment, pos_);
  if (x == std::string_view::npos) return Errorf("unclosed comment");
  pos_ = x + kRightComment.size();
  auto [delim, trim_space] = AtRightDelim();
  if (!delim) return Errorf("comment ends before closing delimiter");
  Item i = ThisItem(ItemType::kComment);
  if (trim_space) pos_ += kTrimMarkerLen;
  pos_ += right_delim_.size();
  if (trim_space) pos_ += LeftTrimLength(input_.substr(pos_));
  Ignore();
  if (emit_comment_) return EmitItem(std::move(i));
  return State::kText;
}

Lexer::State Lexer::LexRightDelim() {
  auto [delim, trim_space] = AtRightDelim();
  (void)delim;
  if (trim_space) {
    pos_ += kTrimMarkerLen;
    Ignore();
  }
  pos_ += right_delim_.size();
  Item i = ThisItem(ItemType::kRightDelim);
  if (trim_space) {
    pos_ += LeftTrimLength(input_.substr(pos_));
    Ignore();
  }
  inside_action_ = false;
  return EmitItem(std::move(i));
}

Lexer::State Lexer::LexInsideAction() {
  auto [delim, trim] = AtRightDelim();
  (void)trim;
  if (delim) {
    if (paren_depth_ == 0) return State::kRightDelim;
    return Errorf("unclosed left paren");
  }
  char32_t r = Next();
  if (r == kEof) return Errorf("unclosed action");
  if (IsSpace(r)) {
    Backup();  // put the blank back in case we have " -}}"
    return State::kSpace;
  }
  switch (r) {
    case '=':
      return Emit(ItemType::kAssign);
    case ':':
      if (Next() != '=') return Errorf("expected :=");
      return Emit(ItemType::kDeclare);
    case '|':
      return Emit(ItemType::kPipe);
    case '"':
      return State::kQuote;
    case '`':
      return State::kRawQuote;
    case '$':
      return State::kVariable;
    case '\'':
      return State::kChar;
    case '(':
      ++paren_depth_;
      return Emit(ItemType::kLeftParen);
    case ')':
      --paren_depth_;
      if (paren_depth_ < 0) return Errorf("unexpected right paren");
      return Emit(ItemType::kRightParen);
    default:
      break;
  }
  if (r == '.') {
    // ".field" unless a digit follows (a number like .5).
    if (pos_ < input_.size()) {
      char c = input_[pos_];
      if (c < '0' || c > '9') return State::kField;
    }
    Backup();
    return State::kNumber;
  }
  if (r == '+' || r == '-' || (r >= '0' && r <= '9')) {
    Backup();
    return State::kNumber;
  }
  if (IsAlphaNumeric(r)) {
    Backup();
    return State::kIdentifier;
  }
  if (r < 0x80 && r >= 0x20 && r != 0x7F) return Emit(ItemType::kChar);
  return Errorf("unrecognized character in action: " + SharpU(r));
}

Lexer::State Lexer::LexSpace() {
  int num_spaces = 0;
  for (;;) {
    char32_t r = Peek();
    if (!IsSpace(r)) break;
    Next();
    ++num_spaces;
  }
  // A trim-marked closing delimiter has a minus after a blank.
  std::string_view from_last = input_.substr(pos_ - 1);
  if (HasRightTrimMarker(from_last) && from_last.substr(kTrimMarkerLen).starts_with(right_delim_)) {
    Backup();  // before the blank
    if (num_spaces == 1) return State::kRightDelim;
  }
  return Emit(ItemType::kSpace);
}

Lexer::State Lexer::LexIdentifier() {
  for (;;) {
    char32_t r = Next();
    if (IsAlphaNumeric(r)) continue;
    Backup();
    std::string_view word = input_.substr(start_, pos_ - start_);
    if (!AtTerminator()) return Errorf("bad character " + SharpU(r));
    ItemType key = KeywordOf(word);
    if (key > ItemType::kKeyword) {
      if ((key == ItemType::kBreak && !break_ok_) ||
          (key == ItemType::kContinue && !continue_ok_)) {
        return Emit(ItemType::kIdentifier);
      }
      return Emit(key);
    }
    if (word[0] == '.') return Emit(ItemType::kField);
    if (word == "true" || word == "false") return Emit(ItemType::kBool);
    return Emit(ItemType::kIdentifier);
  }
}

Lexer::State Lexer::LexFieldOrVariable(ItemType type) {
  if (AtTerminator()) {  // nothing interesting follows: "." or "$"
    return Emit(type == ItemType::kVariable ? ItemType::kVariable : ItemType::kDot);
  }
  char32_t r;
  for (;;) {
    r = Next();
    if (!IsAlphaNumeric(r)) {
      Backup();
      break;
    }
  }
  if (!AtTerminator()) return Errorf("bad character " + SharpU(r));
  return Emit(type);
}

bool Lexer::AtTerminator() {
  char32_t r = Peek();
  if (IsSpace(r)) return true;
  switch (r) {
    case kEof:
    case '.':
    case ',':
    case '|':
    case ':':
    case ')':
    case '(':
      return true;
    default:
      break;
  }
  return input_.substr(std::min(pos_, input_.size())).starts_with(right_delim_);
}

Lexer::State Lexer::LexChar() {
  for (;;) {
    char32_t r = Next();
    if (r == '\\') {
      r = Next();
      if (r != kEof && r != '\n') continue;
      return Errorf("unterminated character constant");
    }
    if (r == kEof || r == '\n') return Errorf("unterminated character constant");
    if (r == '\'') break;
  }
  return Emit(ItemType::kCharConstant);
}

Lexer::State Lexer::LexNumber() {
  if (!ScanNumber())
    return Errorf("bad number syntax: " + QuoteText(input_.substr(start_, pos_ - start_)));
  char32_t sign = Peek();
  if (sign == '+' || sign == '-') {
    // A complex number: 1+2i, no blanks, ending in 'i'.
    if (!ScanNumber() || input_[pos_ - 1] != 'i') {
      return Errorf("bad number syntax: " + QuoteText(input_.substr(start_, pos_ - start_)));
    }
    return Emit(ItemType::kComplex);
  }
  return Emit(ItemType::kNumber);
}

bool Lexer::ScanNumber() {
  Accept("+-");
  std::string_view digits = "0123456789_";
  if (Accept("0")) {
    if (Accept("xX")) {
      digits = "0123456789abcdefABCDEF_";
    } else if (Accept("oO")) {
      digits = "01234567_";
    } else if (Accept("bB")) {
      digits = "01_";
    }
  }
  AcceptRun(digits);
  if (Accept(".")) AcceptRun(digits);
  if (digits.size() == 10 + 1 && Accept("eE")) {
    Accept("+-");
    AcceptRun("0123456789_");
  }
  if (digits.size() == 16 + 6 + 1 && Accept("pP")) {
    Accept("+-");
    AcceptRun("0123456789_");
  }
  Accept("i");
  if (IsAlphaNumeric(Peek())) {
    Next();
    return false;
  }
  return true;
}

Lexer::State Lexer::LexQuote() {
  for (;;) {
    char32_t r = Next();
    if (r == '\\') {
      r = Next();
      if (r != kEof && r != '\n') continue;
      return Errorf("unterminated quoted string");
    }
    if (r == kEof || r == '\n') return Errorf("unterminated quoted string");
    if (r == '"') break;
  }
  return Emit(ItemType::kString);
}

Lexer::State Lexer::LexRawQuote() {
  for (;;) {
    char32_t r = Next();
    if (r == kEof) return Errorf("unterminated raw quoted string");
    if (r == '`') break;
  }
  return Emit(ItemType::kRawString);
}

}  // namespace tq::output::tmpl
