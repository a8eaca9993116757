#include "flags/shorthand/parser.h"

#include "lib/gofmt/space.h"
#include "lib/gofmt/utf8.h"

namespace tq::flags::shorthand {

ShorthandValue::ShorthandValue() = default;
ShorthandValue::ShorthandValue(const ShorthandValue&) = default;
ShorthandValue::ShorthandValue(ShorthandValue&&) noexcept = default;
ShorthandValue& ShorthandValue::operator=(const ShorthandValue&) = default;
ShorthandValue& ShorthandValue::operator=(ShorthandValue&&) noexcept = default;
ShorthandValue::~ShorthandValue() = default;

namespace {

using lib::errors::Error;
using Value = ShorthandValue;
using Kind = ShorthandValue::Kind;

Error Sentinel(const char* text) { return lib::errors::New(text); }

bool IsKeyChar(char32_t r) {
  return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z') || (r >= '0' && r <= '9') || r == '-' ||
         r == '_' || r == '.' || r == '#' || r == '/' || r == ':';
}

Value Text(std::string s) {
  Value v;
  v.text = std::move(s);
  return v;
}

// Stores or replaces `key` in an object.
void Put(Value* obj, std::string key, Value v) {
  for (auto& [k, existing] : obj->members) {
    if (k == key) {
      existing = std::move(v);
      return;
    }
  }
  obj->members.emplace_back(std::move(key), std::move(v));
}

class Parser {
 public:
  explicit Parser(std::string data) : data_(std::move(data)) {}

  lib::errors::Result<Value> TopLevel();
  size_t pos() const { return pos_; }
  void SkipSpaces() {
    while (pos_ < data_.size() && (data_[pos_] == ' ' || data_[pos_] == '\t' ||
                                   data_[pos_] == '\n' || data_[pos_] == '\r')) {
      ++pos_;
    }
  }
  bool AtEnd() const { return pos_ >= data_.size(); }
  Error Indexed(const Error& reason) const {
    return lib::errors::Make<ShorthandParseError>(pos_, reason, data_);
  }

 private:
  // The code point at the position; false at the end and for U+FFFD.
  bool Current(char32_t* r, size_t* width = nullptr) const {
    if (pos_ >= data_.size()) return false;
    lib::gofmt::DecodedRune d = lib::gofmt::DecodeRune(std::string_view(data_).substr(pos_));
    if (d.rune == lib::gofmt::kRuneError) return false;
    *r = d.rune;
    if (width != nullptr) *width = d.width;
    return true;
  }
  void Next() {
    char32_t r;
    size_t w;
    if (Current(&r, &w)) pos_ += w;
  }
  bool ConsumeIf(char32_t c) {
    char32_t r;
    if (!Current(&r) || r != c) return false;
    Next();
    return true;
  }
  bool Peek(char32_t c) const {
    char32_t r;
    return Current(&r) && r == c;
  }

  lib::errors::Result<Value> ExplicitObject();
  lib::errors::Result<std::pair<std::string, Value>> KeyVal();
  lib::errors::Result<std::string> Key();
  lib::errors::Result<Value> Values();
  lib::errors::Result<Value> CsvValue();
  lib::errors::Result<Value> SingleValue();
  lib::errors::Result<Value> Unquoted();
  lib::errors::Result<Value> SingleQuoted();
  lib::errors::Result<Value> DoubleQuoted();
  lib::errors::Result<Value> ExplicitList();
  lib::errors::Result<Value> ExplicitValue();
  lib::errors::Result<Value> HashLiteral();

  std::string data_;
  size_t pos_ = 0;
};

lib::errors::Result<Value> Parser::TopLevel() {
  SkipSpaces();
  char32_t r;
  if (AtEnd()) return Indexed(ErrEof());
  if (!Current(&r)) return Indexed(ErrEof());
  if (r == '[') return ExplicitList();
  if (r == '{') return ExplicitObject();
  return Indexed(ErrExpectedOpenBrace());
}

lib::errors::Result<Value> Parser::ExplicitObject() {
  Next();
  SkipSpaces();
  Value obj;
  obj.kind = Kind::kObject;
  if (ConsumeIf('}')) return obj;
  auto kv = KeyVal();
  if (!kv.ok()) return kv.error();
  Put(&obj, std::move(kv.value().first), std::move(kv.value().second));
  size_t pair_end = pos_;
  while (true) {
    SkipSpaces();
    if (ConsumeIf('}')) return obj;
    if (AtEnd()) return Indexed(ErrEof());
    if (ConsumeIf(',')) {
      SkipSpaces();
      if (Peek('}')) return Indexed(ErrEmptyValue());
      auto next = KeyVal();
      if (!next.ok()) return next.error();
      if (obj.Find(next.value().first) != nullptr) {
        pos_ = pair_end + 1;
        return Indexed(ErrDuplicateKey());
      }
      Put(&obj, std::move(next.value().first), std::move(next.value().second));
      pair_end = pos_;
      continue;
    }
    return Indexed(Peek('=') ? ErrCsvBeforeEquals() : ErrExpectedComma());
  }
}

lib::errors::Result<std::pair<std::string, Value>> Parser::KeyVal() {
  SkipSpaces();
  auto key = Key();
  if (!key.ok()) return key.error();
  if (key.value().empty()) return Indexed(AtEnd() ? ErrEof() : ErrEmptyKey());
  SkipSpaces();
  if (!ConsumeIf('=')) return Indexed(AtEnd() ? ErrEof() : ErrExpectedEquals());
  SkipSpaces();
  auto value = Values();
  if (!value.ok()) return value.error();
  if (value.value().kind == Kind::kText && value.value().text.empty()) {
    return Indexed(ErrEmptyValue());
  }
  return std::make_pair(std::move(key.value()), std::move(value.value()));
}

lib::errors::Result<std::string> Parser::Key() {
  if (AtEnd()) return std::string();
  if (Peek('"')) {
    auto v = DoubleQuoted();
    if (!v.ok()) return v.error();
    return v.value().text;
  }
  if (Peek('\'')) {
    auto v = SingleQuoted();
    if (!v.ok()) return v.error();
    return v.value().text;
  }
  size_t start = pos_;
  while (true) {
    char32_t r;
    if (!Current(&r)) return ErrEof();
    if (!IsKeyChar(r)) break;
    Next();
  }
  return data_.substr(start, pos_ - start);
}

lib::errors::Result<Value> Parser::Values() {
  if (AtEnd()) return Text("");
  if (Peek('[')) return ExplicitList();
  if (Peek('{')) return HashLiteral();
  return CsvValue();
}

// A comma after a value either continues a value list (a=1,2) or starts the
// next pair (a=1,b=2): look for "key =" after it.
lib::errors::Result<Value> Parser::CsvValue() {
  auto first = SingleValue();
  if (!first.ok()) return first.error();
  SkipSpaces();
  if (!Peek(',')) return first;
  Value list;
  list.kind = Kind::kList;
  list.items.push_back(std::move(first.value()));
  auto result = [&list]() -> Value {
    if (list.items.size() == 1) return std::move(list.items[0]);
    return std::move(list);
  };
  while (true) {
    size_t comma = pos_;
    Next();
    SkipSpaces();
    size_t start = pos_;
    (void)Key();
    SkipSpaces();
    if (Peek('=')) {
      pos_ = comma;
      return result();
    }
    pos_ = start;
    auto next = SingleValue();
    if (!next.ok()) {
      pos_ = comma;
      return result();
    }
    list.items.push_back(std::move(next.value()));
    SkipSpaces();
    if (!Peek(',')) return result();
  }
}

lib::errors::Result<Value> Parser::SingleValue() {
  if (AtEnd()) return Text("");
  if (Peek('\'')) return SingleQuoted();
  if (Peek('"')) return DoubleQuoted();
  return Unquoted();
}

lib::errors::Result<Value> Parser::Unquoted() {
  std::string out;
  while (true) {
    char32_t r;
    size_t w;
    if (!Current(&r, &w)) break;
    if (r == ',' || r == '[' || r == ']' || r == '{' || r == '}') break;
    if (r == '\\' && pos_ + 1 < data_.size() && data_[pos_ + 1] == ',') {
      out += ',';
      pos_ += 2;
      continue;
    }
    out.append(data_, pos_, w);
    pos_ += w;
  }
  // Trailing white space of any kind goes.
  while (!out.empty()) {
    size_t i = out.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(out[i]) & 0xC0) == 0x80) --i;
    lib::gofmt::DecodedRune d = lib::gofmt::DecodeRune(std::string_view(out).substr(i));
    if (!lib::gofmt::IsSpace(d.rune)) break;
    out.resize(i);
  }
  if (out.empty()) return Indexed(ErrEmptyValue());
  Value v;
  if (out == "true" || out == "false") {
    v.kind = Kind::kBool;
    v.boolean = out == "true";
    return v;
  }
  return Text(std::move(out));
}

lib::errors::Result<Value> Parser::SingleQuoted() {
  ++pos_;
  std::string out;
  while (pos_ < data_.size()) {
    char c = data_[pos_];
    if (c == '\'') {
      ++pos_;
      return Text(std::move(out));
    }
    if (c == '\\' && pos_ + 1 < data_.size() &&
        (data_[pos_ + 1] == '\\' || data_[pos_ + 1] == '\'')) {
      out += data_[pos_ + 1];
      pos_ += 2;
      continue;
    }
    out += c;
    ++pos_;
  }
  return Indexed(ErrEof());
}

lib::errors::Result<Value> Parser::DoubleQuoted() {
  ++pos_;
  std::string out;
  while (pos_ < data_.size()) {
    char c = data_[pos_];
    if (c == '"') {
      ++pos_;
      return Text(std::move(out));
    }
    if (c == '\\') {
      ++pos_;
      if (pos_ >= data_.size()) break;
      switch (data_[pos_]) {
        case '"':
        case ',':
        case '\\':
          out += data_[pos_];
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        default:
          return Indexed(ErrUnknownEscape());
      }
      ++pos_;
      continue;
    }
    out += c;
    ++pos_;
  }
  return Indexed(ErrEof());
}

lib::errors::Result<Value> Parser::ExplicitList() {
  SkipSpaces();
  Next();
  SkipSpaces();
  Value list;
  list.kind = Kind::kList;
  if (ConsumeIf(']')) return list;
  while (true) {
    auto v = ExplicitValue();
    if (!v.ok()) return v.error();
    list.items.push_back(std::move(v.value()));
    SkipSpaces();
    if (ConsumeIf(']')) return list;
    if (!ConsumeIf(',')) return Indexed(ErrExpectedComma());
    SkipSpaces();
  }
}

lib::errors::Result<Value> Parser::ExplicitValue() {
  char32_t r;
  if (!Current(&r)) return ErrEof();
  switch (r) {
    case '"':
      return DoubleQuoted();
    case '\'':
      return SingleQuoted();
    case '[':
      return ExplicitList();
    case '{':
      return HashLiteral();
    default:
      return Unquoted();
  }
}

lib::errors::Result<Value> Parser::HashLiteral() {
  SkipSpaces();
  Next();
  SkipSpaces();
  Value obj;
  obj.kind = Kind::kObject;
  if (ConsumeIf('}')) return obj;
  while (true) {
    auto kv = KeyVal();
    if (!kv.ok()) return kv.error();
    Put(&obj, std::move(kv.value().first), std::move(kv.value().second));
    SkipSpaces();
    if (ConsumeIf('}')) return obj;
    if (AtEnd()) return Indexed(ErrEof());
    if (!ConsumeIf(',')) return Indexed(ErrExpectedComma());
    SkipSpaces();
  }
}

std::string ErrorText(size_t index, const Error& reason, std::string_view data) {
  std::string out;
  size_t remaining = index;
  size_t start = 0;
  while (true) {
    size_t nl = data.find('\n', start);
    std::string_view line =
        data.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    out.append(line).append("\n");
    if (remaining <= line.size()) {
      for (size_t i = 0; i < remaining; ++i) out += line[i] == '\t' ? '\t' : ' ';
      out += "^ " + reason.Text();
      if (nl != std::string_view::npos) out.append("\n").append(data.substr(nl + 1));
      return out;
    }
    if (nl == std::string_view::npos) return out;
    remaining -= line.size() + 1;
    start = nl + 1;
  }
}

}  // namespace

const ShorthandValue* ShorthandValue::Find(std::string_view key) const {
  for (const auto& [k, v] : members) {
    if (k == key) return &v;
  }
  return nullptr;
}

#define TQ_SENTINEL(fn, text)              \
  Error fn() {                             \
    static const Error e = Sentinel(text); \
    return e;                              \
  }
TQ_SENTINEL(ErrEof, "EOF")
TQ_SENTINEL(ErrExpectedOpenBrace, "expected '{' here")
TQ_SENTINEL(ErrExpectedComma, "expected ',' here")
TQ_SENTINEL(ErrExpectedEquals, "expected '=' here")
TQ_SENTINEL(ErrExpectedEof, "expected EOF here")
TQ_SENTINEL(ErrCsvBeforeEquals, "expected at least 2 csv values before '='")
TQ_SENTINEL(ErrEmptyKey, "non empty key is expected")
TQ_SENTINEL(ErrEmptyValue, "non empty value is expected")
TQ_SENTINEL(ErrDuplicateKey, "duplicate key")
TQ_SENTINEL(ErrUnknownEscape, "unknown escaped symbol")
#undef TQ_SENTINEL

ShorthandParseError::ShorthandParseError(size_t index, Error reason, std::string data)
    : Node(ErrorText(index, reason, data)),
      index_(index),
      reason_(std::move(reason)),
      data_(std::move(data)) {}

lib::errors::Result<ShorthandValue> ParseShorthand(std::string_view text, ShorthandTarget target) {
  if (!lib::gofmt::ValidUtf8(text)) return lib::errors::New("bad encoded string provided");
  std::string data(text);
  size_t b = 0;
  while (b < text.size() && (text[b] == ' ' || text[b] == '\t' || text[b] == '\n' ||
                             text[b] == '\r' || text[b] == '\v' || text[b] == '\f')) {
    ++b;
  }
  char first = b < text.size() ? text[b] : '\0';
  if (target == ShorthandTarget::kObject && first != '{') data = "{" + data + "}";
  if (target == ShorthandTarget::kList && first != '[') data = "[" + data + "]";
  Parser p(std::move(data));
  auto v = p.TopLevel();
  if (!v.ok()) return v.error();
  p.SkipSpaces();
  if (!p.AtEnd()) return p.Indexed(ErrExpectedEof());
  return v;
}

}  // namespace tq::flags::shorthand
