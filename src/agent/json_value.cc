#include "agent/json_value.h"

#include <cstdint>

#include "lib/gofmt/json_reader.h"
#include "lib/gofmt/json_string.h"
#include "lib/gofmt/utf8.h"

namespace tq::agent {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The agent protocol's texts for a fault of the reader.
JsonSyntaxError FaultError(std::string_view text, const lib::gofmt::JsonFault& f) {
  using Code = lib::gofmt::JsonFault::Code;
  const bool at_end = f.pos >= text.size();
  const char* end = "unexpected end of JSON input";
  switch (f.code) {
    case Code::kBeginningOfValue:
    case Code::kLoneSurrogate:
      return {at_end ? end : "invalid character looking for beginning of value", std::nullopt};
    case Code::kLiteral:
      return {"invalid literal", std::nullopt};
    case Code::kNumberAfterMinus:
    case Code::kNumberAfterPoint:
    case Code::kNumberExponent:
      return {"invalid number", std::nullopt};
    case Code::kStringEnd:
      return {end, std::nullopt};
    case Code::kControlInString:
      return {"invalid character in string literal", std::nullopt};
    case Code::kEscape:
      return {"invalid escape in string literal", std::nullopt};
    case Code::kHexEscape:
      return {"invalid escape", std::nullopt};
    case Code::kInvalidUtf8:
      return {"invalid UTF-8 in string", std::nullopt};
    case Code::kObjectKey:
      return {at_end ? end : "invalid character looking for beginning of object key",
              std::nullopt};
    case Code::kAfterObjectKey:
      return {"invalid character after object key", std::nullopt};
    case Code::kAfterObjectValue:
      return {at_end ? end : "invalid character after object key:value pair", std::nullopt};
    case Code::kAfterArrayElement:
      return {at_end ? end : "invalid character after array element", std::nullopt};
    case Code::kAfterTopLevel:
      return {"invalid character after top-level value", std::nullopt};
    case Code::kMaxDepth:
      return {"exceeded max depth", std::nullopt};
    case Code::kDuplicateName:
      return {"duplicate object member name " + QuoteJson(f.name), f.pointer};
  }
  return {"invalid character looking for beginning of value", std::nullopt};
}

// The protocol's value of `v`, read from `text`: every value with its text as
// written, strings decoded.
JsonValue FromRead(lib::gofmt::JsonValue&& v, std::string_view text) {
  using Kind = lib::gofmt::JsonValue::Kind;
  JsonValue out;
  out.raw = std::string(text.substr(v.begin, v.end - v.begin));
  switch (v.kind) {
    case Kind::kNull:
      out.kind = JsonValue::Kind::kNull;
      break;
    case Kind::kBool:
      out.kind = JsonValue::Kind::kBool;
      out.boolean = v.boolean;
      break;
    case Kind::kNumber:
      out.kind = JsonValue::Kind::kNumber;
      break;
    case Kind::kString:
      out.kind = JsonValue::Kind::kString;
      out.text = std::move(v.text);
      break;
    case Kind::kArray:
      out.kind = JsonValue::Kind::kArray;
      out.elements.reserve(v.items.size());
      for (lib::gofmt::JsonValue& item : v.items) {
        out.elements.push_back(FromRead(std::move(item), text));
      }
      break;
    case Kind::kObject:
      out.kind = JsonValue::Kind::kObject;
      out.members.reserve(v.members.size());
      for (auto& [name, member] : v.members) {
        out.members.emplace_back(std::move(name), FromRead(std::move(member), text));
      }
      break;
  }
  return out;
}

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const JsonValue* JsonValue::Find(std::string_view name) const {
  for (const auto& [key, value] : members) {
    if (key == name) return &value;
  }
  return nullptr;
}

const JsonValue* JsonValue::FindFold(std::string_view name) const {
  const JsonValue* found = nullptr;
  for (const auto& [key, value] : members) {
    if (EqualFold(key, name)) found = &value;
  }
  return found;
}

JsonParse ParseJson(std::string_view text) {
  JsonParse result;
  lib::gofmt::JsonValue v;
  lib::gofmt::JsonFault fault;
  if (!lib::gofmt::ReadJson(text, {.refuse_duplicate_names = true}, &v, &fault)) {
    result.error = FaultError(text, fault);
    return result;
  }
  result.value = FromRead(std::move(v), text);
  return result;
}

std::string PointerToken(std::string_view name) { return lib::gofmt::JsonPointerToken(name); }

std::string QuoteJson(std::string_view text) {
  std::string out;
  lib::gofmt::AppendJsonString(&out, text,
                               {.escape_html = true, .short_backspace_formfeed = false});
  return out;
}

std::string CompactJson(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  bool in_string = false;
  for (size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (in_string) {
      out.push_back(c);
      if (c == '\\' && i + 1 < json.size()) {
        out.push_back(json[++i]);
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (IsSpace(c)) continue;
    if (c == '"') in_string = true;
    out.push_back(c);
  }
  return out;
}

std::string EscapeHtmlInJson(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (json.substr(i, 3) == "\xE2\x80\xA8") {
      out += "\\u2028";
      i += 2;
    } else if (json.substr(i, 3) == "\xE2\x80\xA9") {
      out += "\\u2029";
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool ValidUtf8(std::string_view text) { return lib::gofmt::ValidUtf8(text); }

std::string_view TrimJsonSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return text.substr(i);
}

}  // namespace tq::agent
