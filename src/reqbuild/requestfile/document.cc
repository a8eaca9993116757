#include "reqbuild/requestfile/document.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "lib/yaml/document.h"
#include "lib/yaml/resolve.h"

namespace tq::reqbuild::requestfile {
namespace {

using view::JsonValue;

JsonValue Text(std::string s) {
  JsonValue v;
  v.kind = JsonValue::Kind::kString;
  v.text = std::move(s);
  return v;
}

// A YAML number as JSON number text; nullopt when JSON cannot spell it.
std::optional<std::string> NumberText(const std::string& text, bool is_int) {
  std::string digits;
  for (char c : text) {
    if (c != '_') digits.push_back(c);
  }
  if (is_int) {
    errno = 0;
    char* end = nullptr;
    if (!digits.empty() && digits[0] == '-') {
      long long n = std::strtoll(digits.c_str(), &end, 0);
      if (errno == 0 && end != nullptr && *end == '\0') return std::to_string(n);
    } else {
      unsigned long long n =
          std::strtoull(digits[0] == '+' ? digits.c_str() + 1 : digits.c_str(), &end, 0);
      if (errno == 0 && end != nullptr && *end == '\0') return std::to_string(n);
    }
    return std::nullopt;
  }
  auto parsed = view::ParseJson(digits);
  if (parsed.ok() && parsed.value().kind == JsonValue::Kind::kNumber) return digits;
  return std::nullopt;  // .inf, .nan: no JSON spelling
}

JsonValue Convert(const lib::yaml::DocNode& node) {
  JsonValue v;
  switch (node.kind) {
    case lib::yaml::DocNode::Kind::kNull:
      return v;
    case lib::yaml::DocNode::Kind::kSequence:
      v.kind = JsonValue::Kind::kArray;
      for (const lib::yaml::DocNode& item : node.content) v.items.push_back(Convert(item));
      return v;
    case lib::yaml::DocNode::Kind::kMapping:
      v.kind = JsonValue::Kind::kObject;
      for (size_t i = 0; i < node.MapSize(); ++i) {
        v.members.emplace_back(node.Key(i).value, Convert(node.Value(i)));
      }
      return v;
    case lib::yaml::DocNode::Kind::kScalar:
      break;
  }
  if (!node.plain || node.tag == "!!str") return Text(node.value);
  if (lib::yaml::IsOldBool(node.value)) {
    v.kind = JsonValue::Kind::kBool;
    const char c = node.value[0];
    v.boolean =
        c == 'y' || c == 'Y' || node.value == "on" || node.value == "On" || node.value == "ON";
    return v;
  }
  const std::string tag = node.ShortTag();
  if (tag == "!!null") return v;
  if (tag == "!!bool") {
    v.kind = JsonValue::Kind::kBool;
    v.boolean = node.value[0] == 't' || node.value[0] == 'T';
    return v;
  }
  if (tag == "!!int" || tag == "!!float") {
    if (auto n = NumberText(node.value, tag == "!!int")) {
      v.kind = JsonValue::Kind::kNumber;
      v.text = *n;
      return v;
    }
  }
  return Text(node.value);
}

}  // namespace

lib::errors::Result<view::JsonValue> ParseYamlDocument(std::string_view data) {
  auto doc = lib::yaml::ParseYAML(data);
  if (!doc.ok()) return doc.error();
  return Convert(doc.value());
}

lib::errors::Result<view::JsonValue> ParseRequestDocument(std::string_view data) {
  auto json = view::ParseJson(data);
  if (json.ok()) return json;
  return ParseYamlDocument(data);
}

}  // namespace tq::reqbuild::requestfile
