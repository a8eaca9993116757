#include "view/json_doc.h"

#include <cmath>
#include <cstdint>

#include "lib/gofmt/json_string.h"
#include "lib/gofmt/number.h"
#include "lib/gofmt/quote.h"
#include "lib/gofmt/strconv.h"
#include "lib/gofmt/utf8.h"

namespace tq::view {

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

namespace {

namespace errors = lib::errors;
namespace gofmt = lib::gofmt;
using Kind = JsonValue::Kind;

// Go's quoteChar for scanner messages.
std::string QuoteChar(std::string_view rest) {
  if (rest.empty()) return "''";
  if (rest[0] == '\'') return "'\\''";
  if (rest[0] == '"') return "'\"'";
  gofmt::DecodedRune r = gofmt::DecodeRune(rest);
  std::string q = gofmt::Quote(rest.substr(0, r.width));
  return "'" + q.substr(1, q.size() - 2) + "'";
}

class Parser {
 public:
  explicit Parser(std::string_view in) : in_(in) {}

  errors::Result<JsonValue> Run() {
    JsonValue v;
    SkipBlanks();
    if (!Value(&v, "looking for beginning of value")) return errors::New(error_);
    SkipBlanks();
    if (pos_ < in_.size()) return Fail("after top-level value");
    return v;
  }

 private:
  errors::Error Fail(std::string_view context) {
    return errors::New("invalid character " + QuoteChar(in_.substr(pos_)) + " " +
                       std::string(context));
  }
  bool SetError(std::string_view context) {
    if (pos_ >= in_.size()) {
      error_ = "unexpected end of JSON input";
    } else {
      error_ = "invalid character " + QuoteChar(in_.substr(pos_)) + " " + std::string(context);
    }
    return false;
  }

  void SkipBlanks() {
    while (pos_ < in_.size() &&
           (in_[pos_] == ' ' || in_[pos_] == '\t' || in_[pos_] == '\n' || in_[pos_] == '\r')) {
      ++pos_;
    }
  }

  bool Literal(std::string_view word, JsonValue* v) {
    for (size_t i = 0; i < word.size(); ++i) {
      if (pos_ >= in_.size() || in_[pos_] != word[i]) {
        return SetError("in literal " + std::string(word) + " (expecting '" +
                        std::string(1, word[i]) + "')");
      }
      ++pos_;
    }
    v->end = pos_;
    return true;
  }

  bool Value(JsonValue* v, std::string_view context) {
    if (++depth_ > 10000) {
      error_ = "exceeded max depth";
      return false;
    }
    v->begin = pos_;
    bool ok = ValueAt(v, context);
    --depth_;
    return ok;
  }

  bool ValueAt(JsonValue* v, std::string_view context) {
    if (pos_ >= in_.size()) return SetError(context);
    char c = in_[pos_];
    switch (c) {
      case 'n':
        v->kind = Kind::kNull;
        return Literal("null", v);
      case 't':
        v->kind = Kind::kBool;
        v->boolean = true;
        return Literal("true", v);
      case 'f':
        v->kind = Kind::kBool;
        return Literal("false", v);
      case '"':
        v->kind = Kind::kString;
        if (!String(&v->text)) return false;
        v->end = pos_;
        return true;
      case '[':
        return Array(v);
      case '{':
        return Object(v);
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return Number(v);
        return SetError(context);
    }
  }

  bool Number(JsonValue* v) {
    size_t start = pos_;
    auto digit = [&] { return pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9'; };
    if (in_[pos_] == '-') {
      ++pos_;
      if (!digit()) return SetError("in numeric literal");
    }
    if (in_[pos_] == '0') {
      ++pos_;
    } else {
      while (digit()) ++pos_;
    }
    if (pos_ < in_.size() && in_[pos_] == '.') {
      ++pos_;
      if (!digit()) return SetError("after decimal point in numeric literal");
      while (digit()) ++pos_;
    }
    if (pos_ < in_.size() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) ++pos_;
      if (!digit()) return SetError("in exponent of numeric literal");
      while (digit()) ++pos_;
    }
    v->kind = Kind::kNumber;
    v->text = std::string(in_.substr(start, pos_ - start));
    v->end = pos_;
    return true;
  }

  bool Hex4(uint32_t* out) {
    *out = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= in_.size()) return SetError("");
      char c = in_[pos_];
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        return SetError("in \\u hexadecimal character escape");
      }
      *out = *out * 16 + d;
      ++pos_;
    }
    return true;
  }

  bool String(std::string* out) {
    ++pos_;  // opening quote
    while (true) {
      if (pos_ >= in_.size()) return SetError("");
      unsigned char c = in_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return SetError("in string literal");
      if (c == '\\') {
        ++pos_;
        if (pos_ >= in_.size()) return SetError("");
        char e = in_[pos_++];
        switch (e) {
          case '"':
            out->push_back('"');
            break;
          case '\\':
            out->push_back('\\');
            break;
          case '/':
            out->push_back('/');
            break;
          case 'b':
            out->push_back('\b');
            break;
          case 'f':
            out->push_back('\f');
            break;
          case 'n':
            out->push_back('\n');
            break;
          case 'r':
            out->push_back('\r');
            break;
          case 't':
            out->push_back('\t');
            break;
          case 'u': {
            uint32_t r;
            if (!Hex4(&r)) return false;
            if (r >= 0xD800 && r < 0xDC00) {
              // A surrogate pair, or U+FFFD when the second half is missing.
              if (in_.substr(pos_, 2) == "\\u") {
                size_t save = pos_;
                pos_ += 2;
                uint32_t lo;
                if (!Hex4(&lo)) return false;
                if (lo >= 0xDC00 && lo < 0xE000) {
                  r = 0x10000 + ((r - 0xD800) << 10) + (lo - 0xDC00);
                } else {
                  r = gofmt::kRuneError;
                  pos_ = save;
                }
              } else {
                r = gofmt::kRuneError;
              }
            } else if (r >= 0xDC00 && r < 0xE000) {
              r = gofmt::kRuneError;
            }
            gofmt::AppendRune(out, r);
            break;
          }
          default:
            --pos_;
            return SetError("in string escape code");
        }
        continue;
      }
      if (c < 0x80) {
        out->push_back(static_cast<char>(c));
        ++pos_;
        continue;
      }
      gofmt::DecodedRune r = gofmt::DecodeRune(in_.substr(pos_));
      if (r.rune == gofmt::kRuneError && r.width == 1) {
        error_ = "invalid UTF-8 in string";
        return false;
      }
      out->append(in_.substr(pos_, r.width));
      pos_ += r.width;
    }
  }

  bool Array(JsonValue* v) {
    v->kind = Kind::kArray;
    ++pos_;
    SkipBlanks();
    if (pos_ < in_.size() && in_[pos_] == ']') {
      ++pos_;
      v->end = pos_;
      return true;
    }
    while (true) {
      SkipBlanks();
      JsonValue item;
      if (!Value(&item, "looking for beginning of value")) return false;
      v->items.push_back(std::move(item));
      SkipBlanks();
      if (pos_ < in_.size() && in_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < in_.size() && in_[pos_] == ']') {
        ++pos_;
        v->end = pos_;
        return true;
      }
      return SetError("after array element");
    }
  }

  bool Object(JsonValue* v) {
    v->kind = Kind::kObject;
    ++pos_;
    SkipBlanks();
    if (pos_ < in_.size() && in_[pos_] == '}') {
      ++pos_;
      v->end = pos_;
      return true;
    }
    while (true) {
      SkipBlanks();
      if (pos_ >= in_.size() || in_[pos_] != '"') {
        return SetError("looking for beginning of object key string");
      }
      std::string key;
      if (!String(&key)) return false;
      SkipBlanks();
      if (pos_ >= in_.size() || in_[pos_] != ':') return SetError("after object key");
      ++pos_;
      SkipBlanks();
      JsonValue item;
      if (!Value(&item, "looking for beginning of value")) return false;
      v->members.emplace_back(std::move(key), std::move(item));
      SkipBlanks();
      if (pos_ < in_.size() && in_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < in_.size() && in_[pos_] == '}') {
        ++pos_;
        v->end = pos_;
        return true;
      }
      return SetError("after object key:value pair");
    }
  }

  std::string_view in_;
  size_t pos_ = 0;
  int depth_ = 0;
  std::string error_;
};

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

const JsonValue* JsonValue::Find(std::string_view key) const {
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

JsonValue* JsonValue::Find(std::string_view key) {
  return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(key));
}

errors::Result<JsonValue> ParseJson(std::string_view input) { return Parser(input).Run(); }

std::string_view KindWord(const JsonValue& v) {
  switch (v.kind) {
    case Kind::kNull:
      return "null";
    case Kind::kBool:
      return "bool";
    case Kind::kNumber:
      return "number";
    case Kind::kString:
      return "string";
    case Kind::kArray:
      return "array";
    case Kind::kObject:
      return "object";
  }
  return "value";
}

bool AppendJsonString(std::string* out, std::string_view s) {
  return gofmt::AppendJsonString(out, s, {.fail_on_invalid_utf8 = true});
}

namespace {
void AppendText(std::string* out, const JsonValue& v) {
  switch (v.kind) {
    case Kind::kNull:
      out->append("null");
      break;
    case Kind::kBool:
      out->append(v.boolean ? "true" : "false");
      break;
    case Kind::kNumber:
      out->append(v.text);
      break;
    case Kind::kString:
      AppendJsonString(out, v.text);
      break;
    case Kind::kArray:
      out->push_back('[');
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i > 0) out->push_back(',');
        AppendText(out, v.items[i]);
      }
      out->push_back(']');
      break;
    case Kind::kObject:
      out->push_back('{');
      for (size_t i = 0; i < v.members.size(); ++i) {
        if (i > 0) out->push_back(',');
        AppendJsonString(out, v.members[i].first);
        out->push_back(':');
        AppendText(out, v.members[i].second);
      }
      out->push_back('}');
      break;
  }
}
}  // namespace

std::string ToJsonText(const JsonValue& v) {
  std::string out;
  AppendText(&out, v);
  return out;
}

errors::Result<std::string> JsonFloat(double v, int bit_size) {
  if (std::isnan(v) || std::isinf(v)) {
    return errors::New("json: unsupported value: " + gofmt::FormatFloat(v, 'g', -1, bit_size));
  }
  double a = std::fabs(v);
  char fmt = 'f';
  if (a != 0) {
    if (bit_size == 64 && (a < 1e-6 || a >= 1e21)) fmt = 'e';
    if (bit_size == 32 && (static_cast<float>(a) < 1e-6f || static_cast<float>(a) >= 1e21f)) {
      fmt = 'e';
    }
  }
  std::string s = gofmt::FormatFloat(v, fmt, -1, bit_size);
  if (fmt == 'e') {
    size_t n = s.size();
    if (n >= 4 && s[n - 4] == 'e' && s[n - 3] == '-' && s[n - 2] == '0') s.erase(n - 2, 1);
  }
  return s;
}

std::string Base64Encode(std::string_view data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    uint32_t n = (uint8_t(data[i]) << 16) | (uint8_t(data[i + 1]) << 8) | uint8_t(data[i + 2]);
    out.push_back(kBase64[n >> 18]);
    out.push_back(kBase64[(n >> 12) & 63]);
    out.push_back(kBase64[(n >> 6) & 63]);
    out.push_back(kBase64[n & 63]);
  }
  size_t rest = data.size() - i;
  if (rest > 0) {
    uint32_t n = uint8_t(data[i]) << 16;
    if (rest == 2) n |= uint8_t(data[i + 1]) << 8;
    out.push_back(kBase64[n >> 18]);
    out.push_back(kBase64[(n >> 12) & 63]);
    out.push_back(rest == 2 ? kBase64[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

errors::Result<std::string> Base64Decode(std::string_view text) {
  auto value_of = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  auto corrupt = [](size_t at) {
    return errors::New("illegal base64 data at input byte " + std::to_string(at));
  };
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    int vals[4];
    int n = 0;
    size_t start = i;
    for (; n < 4 && i < text.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') continue;
      if (text[i] == '=') break;
      int v = value_of(text[i]);
      if (v < 0) return corrupt(i);
      vals[n++] = v;
    }
    if (n == 4) {
      uint32_t x = (vals[0] << 18) | (vals[1] << 12) | (vals[2] << 6) | vals[3];
      out.push_back(char(x >> 16));
      out.push_back(char((x >> 8) & 255));
      out.push_back(char(x & 255));
      continue;
    }
    if (n == 0 && i >= text.size()) break;
    // A final group: it must be padded to four characters and end the input.
    if (n < 2) return corrupt(n == 0 ? start : i);
    size_t pads = 4 - n;
    for (size_t p = 0; p < pads; ++p) {
      if (i + p >= text.size() || text[i + p] != '=') return corrupt(i + p);
    }
    if (i + pads != text.size()) return corrupt(i + pads);
    uint32_t x = (vals[0] << 18) | (vals[1] << 12) | (n == 3 ? vals[2] << 6 : 0);
    out.push_back(char(x >> 16));
    if (n == 3) out.push_back(char((x >> 8) & 255));
    break;
  }
  return out;
}

}  // namespace tq::view

namespace tq::view {

bool JsonToInt(const JsonValue& v, int bits, int64_t* out, std::string* value_desc) {
  if (v.kind != JsonValue::Kind::kNumber) {
    *value_desc = std::string(KindWord(v));
    return false;
  }
  auto p = lib::gofmt::ParseInt(v.text, 10, bits);
  if (!p.ok()) {
    *value_desc = "number " + v.text;
    return false;
  }
  *out = p.value;
  return true;
}

bool JsonToUint(const JsonValue& v, int bits, uint64_t* out, std::string* value_desc) {
  if (v.kind != JsonValue::Kind::kNumber) {
    *value_desc = std::string(KindWord(v));
    return false;
  }
  auto p = lib::gofmt::ParseUint(v.text, 10, bits);
  if (!p.ok()) {
    *value_desc = "number " + v.text;
    return false;
  }
  *out = p.value;
  return true;
}

bool JsonToFloat(const JsonValue& v, int bits, double* out, std::string* value_desc) {
  if (v.kind != JsonValue::Kind::kNumber) {
    *value_desc = std::string(KindWord(v));
    return false;
  }
  auto p = lib::gofmt::ParseFloat(v.text, bits);
  if (!p.ok()) {
    *value_desc = "number " + v.text;
    return false;
  }
  *out = p.value;
  return true;
}

lib::errors::Error GoValueTypeError(std::string_view value_desc, std::string_view type) {
  return lib::errors::Errorf("json: cannot unmarshal %s into Go value of type %s", value_desc,
                             type);
}

}  // namespace tq::view
