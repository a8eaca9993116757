#include "commands/builtin/raw_json.h"

#include "lib/gofmt/json_string.h"
#include "lib/gofmt/quote.h"
#include "lib/gofmt/utf8.h"

namespace tq::commands::builtin::rawjson {
namespace {

using lib::errors::Error;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  lib::errors::Result<Value> ParseDocument() {
    Value v;
    if (Error err = ParseValue(&v)) return err;
    SkipSpace();
    if (pos_ < s_.size()) return Invalid("after top-level value");
    return v;
  }

 private:
  Error Invalid(std::string_view context) {
    if (pos_ >= s_.size()) return lib::errors::New("unexpected end of JSON input");
    const auto c = static_cast<unsigned char>(s_[pos_]);
    return lib::errors::New("invalid character " + lib::gofmt::QuoteRune(c) + " " +
                            std::string(context));
  }

  void SkipSpace() {
    while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
  }

  bool At(char c) const { return pos_ < s_.size() && s_[pos_] == c; }

  Error ParseValue(Value* v) {
    SkipSpace();
    v->begin = pos_;
    Error err = ParseValueAt(v);
    v->end = pos_;
    return err;
  }

  Error ParseValueAt(Value* v) {
    if (pos_ >= s_.size()) return Invalid("");
    const char c = s_[pos_];
    if (c == '{') return ParseObject(v);
    if (c == '[') return ParseArray(v);
    if (c == '"') {
      v->kind = Value::Kind::kString;
      return ParseString(&v->text);
    }
    if (c == '-' || IsDigit(c)) return ParseNumber(v);
    if (c == 't') return ParseLiteral("true", Value::Kind::kBool, v);
    if (c == 'f') return ParseLiteral("false", Value::Kind::kBool, v);
    if (c == 'n') return ParseLiteral("null", Value::Kind::kNull, v);
    return Invalid("looking for beginning of value");
  }

  Error ParseObject(Value* v) {
    v->kind = Value::Kind::kObject;
    ++pos_;
    SkipSpace();
    if (At('}')) {
      ++pos_;
      return {};
    }
    for (;;) {
      SkipSpace();
      if (!At('"')) return Invalid("looking for beginning of object key string");
      std::string key;
      if (Error err = ParseString(&key)) return err;
      SkipSpace();
      if (!At(':')) return Invalid("after object key");
      ++pos_;
      Value member;
      if (Error err = ParseValue(&member)) return err;
      v->members.emplace_back(std::move(key), std::move(member));
      SkipSpace();
      if (At(',')) {
        ++pos_;
        continue;
      }
      if (At('}')) {
        ++pos_;
        return {};
      }
      return Invalid("after object key:value pair");
    }
  }

  Error ParseArray(Value* v) {
    v->kind = Value::Kind::kArray;
    ++pos_;
    SkipSpace();
    if (At(']')) {
      ++pos_;
      return {};
    }
    for (;;) {
      Value item;
      if (Error err = ParseValue(&item)) return err;
      v->items.push_back(std::move(item));
      SkipSpace();
      if (At(',')) {
        ++pos_;
        continue;
      }
      if (At(']')) {
        ++pos_;
        return {};
      }
      return Invalid("after array element");
    }
  }

  Error ParseString(std::string* text) {
    const size_t start = pos_++;
    for (;;) {
      if (pos_ >= s_.size()) return Invalid("");
      const auto c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        break;
      }
      if (c < 0x20) return Invalid("in string literal");
      if (c != '\\') {
        ++pos_;
        continue;
      }
      ++pos_;
      if (pos_ >= s_.size()) return Invalid("");
      const char e = s_[pos_];
      if (e == 'u') {
        ++pos_;
        for (int i = 0; i < 4; ++i, ++pos_) {
          if (pos_ >= s_.size()) return Invalid("");
          if (!IsHex(s_[pos_])) return Invalid("in \\u hexadecimal character escape");
        }
        continue;
      }
      if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return Invalid("in string escape code");
      }
      ++pos_;
    }
    *text = std::string(s_.substr(start, pos_ - start));
    return {};
  }

  Error ParseNumber(Value* v) {
    const size_t start = pos_;
    if (At('-')) ++pos_;
    if (pos_ >= s_.size()) return Invalid("");
    if (At('0')) {
      ++pos_;
    } else if (IsDigit(s_[pos_])) {
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    } else {
      return Invalid("in numeric literal");
    }
    if (At('.')) {
      ++pos_;
      if (pos_ >= s_.size()) return Invalid("");
      if (!IsDigit(s_[pos_])) return Invalid("after decimal point in numeric literal");
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    }
    if (At('e') || At('E')) {
      ++pos_;
      if (At('+') || At('-')) ++pos_;
      if (pos_ >= s_.size()) return Invalid("");
      if (!IsDigit(s_[pos_])) return Invalid("in exponent of numeric literal");
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    }
    v->kind = Value::Kind::kNumber;
    v->text = std::string(s_.substr(start, pos_ - start));
    return {};
  }

  Error ParseLiteral(std::string_view word, Value::Kind kind, Value* v) {
    ++pos_;
    for (size_t i = 1; i < word.size(); ++i, ++pos_) {
      if (pos_ >= s_.size()) return Invalid("");
      if (s_[pos_] != word[i]) {
        return Invalid("in literal " + std::string(word) + " (expecting " +
                       lib::gofmt::QuoteRune(static_cast<unsigned char>(word[i])) + ")");
      }
    }
    v->kind = kind;
    v->text = std::string(word);
    return {};
  }

  std::string_view s_;
  size_t pos_ = 0;
};

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

char32_t Hex4(std::string_view s) {
  char32_t r = 0;
  for (char c : s.substr(0, 4)) r = r * 16 + HexValue(c);
  return r;
}

void AppendHexEscape(std::string* out, unsigned code) {
  static constexpr char kHex[] = "0123456789abcdef";
  *out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) *out += kHex[(code >> shift) & 0xF];
}

// The raw text with the characters that Go's encoder escapes for HTML safety replaced.
void AppendEscapedRaw(std::string_view raw, std::string* out) {
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '<' || c == '>' || c == '&') {
      AppendHexEscape(out, static_cast<unsigned char>(c));
    } else if (c == '\xe2' && i + 2 < raw.size() && raw[i + 1] == '\x80' &&
               (raw[i + 2] == '\xa8' || raw[i + 2] == '\xa9')) {
      AppendHexEscape(out, raw[i + 2] == '\xa8' ? 0x2028 : 0x2029);
      i += 2;
    } else {
      *out += c;
    }
  }
}

void NewLine(int depth, std::string* out) {
  *out += '\n';
  out->append(static_cast<size_t>(depth) * 2, ' ');
}

}  // namespace

lib::errors::Result<Value> Parse(std::string_view text) { return Parser(text).ParseDocument(); }

std::string KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::kObject:
      return "object";
    case Value::Kind::kArray:
      return "array";
    case Value::Kind::kString:
      return "string";
    case Value::Kind::kNumber:
      return "number";
    case Value::Kind::kBool:
      return "bool";
    case Value::Kind::kNull:
      return "null";
  }
  return "";
}

lib::errors::Error TypeError(Value::Kind kind, std::string_view type) {
  return lib::errors::New("json: cannot unmarshal " + KindName(kind) + " into Go value of type " +
                          std::string(type));
}

std::string Unquote(std::string_view literal) {
  std::string out;
  std::string_view s = literal.substr(1, literal.size() >= 2 ? literal.size() - 2 : 0);
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c != '\\') {
      const lib::gofmt::DecodedRune d = lib::gofmt::DecodeRune(s.substr(i));
      if (d.rune == lib::gofmt::kRuneError && d.width == 1) {
        lib::gofmt::AppendRune(&out, lib::gofmt::kRuneError);
      } else {
        out.append(s.substr(i, d.width));
      }
      i += d.width;
      continue;
    }
    const char e = s[i + 1];
    i += 2;
    switch (e) {
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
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
      case 'u': {
        char32_t r = Hex4(s.substr(i));
        i += 4;
        if (r >= 0xD800 && r < 0xDC00) {
          // A high surrogate makes a pair only with a following low one.
          if (i + 6 <= s.size() && s[i] == '\\' && s[i + 1] == 'u') {
            const char32_t low = Hex4(s.substr(i + 2));
            if (low >= 0xDC00 && low < 0xE000) {
              r = 0x10000 + ((r - 0xD800) << 10) + (low - 0xDC00);
              i += 6;
            } else {
              r = lib::gofmt::kRuneError;
            }
          } else {
            r = lib::gofmt::kRuneError;
          }
        } else if (r >= 0xDC00 && r < 0xE000) {
          r = lib::gofmt::kRuneError;
        }
        lib::gofmt::AppendRune(&out, r);
        break;
      }
      default:
        out += e;
        break;  // " \ /
    }
  }
  return out;
}

std::string Quote(std::string_view text) {
  std::string out;
  lib::gofmt::AppendJsonString(
      &out, text,
      {.escape_html = true, .escape_line_separators = true, .escape_invalid_utf8 = true});
  return out;
}

void AppendIndented(const Value& value, int depth, std::string* out) {
  switch (value.kind) {
    case Value::Kind::kObject:
      if (value.members.empty()) {
        *out += "{}";
        return;
      }
      *out += '{';
      for (size_t i = 0; i < value.members.size(); ++i) {
        if (i > 0) *out += ',';
        NewLine(depth + 1, out);
        AppendEscapedRaw(value.members[i].first, out);
        *out += ": ";
        AppendIndented(value.members[i].second, depth + 1, out);
      }
      NewLine(depth, out);
      *out += '}';
      return;
    case Value::Kind::kArray:
      if (value.items.empty()) {
        *out += "[]";
        return;
      }
      *out += '[';
      for (size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) *out += ',';
        NewLine(depth + 1, out);
        AppendIndented(value.items[i], depth + 1, out);
      }
      NewLine(depth, out);
      *out += ']';
      return;
    case Value::Kind::kString:
      AppendEscapedRaw(value.text, out);
      return;
    default:
      *out += value.text;
  }
}

}  // namespace tq::commands::builtin::rawjson
