#include "view/json_doc.h"

#include <cmath>
#include <cstdint>

#include "lib/gofmt/json_string.h"
#include "lib/gofmt/number.h"
#include "lib/gofmt/quote.h"
#include "lib/gofmt/strconv.h"
#include "lib/gofmt/utf8.h"

namespace tq::view {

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

// Go's decoder texts for a fault of the reader.
std::string FaultText(std::string_view in, const gofmt::JsonFault& f) {
  using Code = gofmt::JsonFault::Code;
  std::string context;
  switch (f.code) {
    case Code::kMaxDepth:
      return "exceeded max depth";
    case Code::kInvalidUtf8:
      return "invalid UTF-8 in string";
    case Code::kAfterTopLevel:
      context = "after top-level value";
      break;
    case Code::kBeginningOfValue:
    case Code::kLoneSurrogate:
    case Code::kDuplicateName:
      context = "looking for beginning of value";
      break;
    case Code::kLiteral:
      context = "in literal " + std::string(f.literal) + " (expecting '" +
                std::string(1, f.expected) + "')";
      break;
    case Code::kNumberAfterMinus:
      context = "in numeric literal";
      break;
    case Code::kNumberAfterPoint:
      context = "after decimal point in numeric literal";
      break;
    case Code::kNumberExponent:
      context = "in exponent of numeric literal";
      break;
    case Code::kStringEnd:
      break;
    case Code::kControlInString:
      context = "in string literal";
      break;
    case Code::kEscape:
      context = "in string escape code";
      break;
    case Code::kHexEscape:
      context = "in \\u hexadecimal character escape";
      break;
    case Code::kObjectKey:
      context = "looking for beginning of object key string";
      break;
    case Code::kAfterObjectKey:
      context = "after object key";
      break;
    case Code::kAfterObjectValue:
      context = "after object key:value pair";
      break;
    case Code::kAfterArrayElement:
      context = "after array element";
      break;
  }
  if (f.pos >= in.size()) return "unexpected end of JSON input";
  return "invalid character " + QuoteChar(in.substr(f.pos)) + " " + context;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

errors::Result<JsonValue> ParseJson(std::string_view input) {
  JsonValue v;
  gofmt::JsonFault fault;
  if (!gofmt::ReadJson(input, {}, &v, &fault)) return errors::New(FaultText(input, fault));
  return v;
}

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
