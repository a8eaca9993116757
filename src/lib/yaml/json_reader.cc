#include "lib/yaml/json_reader.h"

#include <utility>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/gofmt/json_reader.h"
#include "lib/yaml/utf8.h"

namespace tq::lib::yaml {
namespace {

using gofmt::JsonFault;
using gofmt::JsonValue;

// A YAML reader's words for a fault of the JSON reader.
std::string_view Problem(JsonFault::Code code) {
  using Code = JsonFault::Code;
  switch (code) {
    case Code::kBeginningOfValue:
    case Code::kLiteral:
    case Code::kNumberAfterMinus:
    case Code::kNumberAfterPoint:
    case Code::kNumberExponent:
    case Code::kInvalidUtf8:
    case Code::kDuplicateName:
      return "did not find expected node content";
    case Code::kStringEnd:
      return "found unexpected end of stream";
    case Code::kControlInString:
      return "control characters are not allowed";
    case Code::kEscape:
      return "found unknown escape character";
    case Code::kHexEscape:
      return "did not find expected hexdecimal number";
    case Code::kLoneSurrogate:
      return "found invalid Unicode character escape code";
    case Code::kObjectKey:
      return "did not find expected key";
    case Code::kAfterObjectKey:
    case Code::kAfterObjectValue:
      return "did not find expected ',' or '}'";
    case Code::kAfterArrayElement:
      return "did not find expected ',' or ']'";
    case Code::kAfterTopLevel:
      return "did not find expected <document start>";
    case Code::kMaxDepth:
      return "exceeded max depth of 10000";
  }
  return "did not find expected node content";
}

// The line of byte `pos`, counting from 1; CR LF is one line break.
int Line(std::string_view s, size_t pos) {
  int line = 1;
  for (size_t i = 0; i < pos && i < s.size(); ++i) {
    if (s[i] == '\n' || (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) ++line;
  }
  return line;
}

// Strings become text scalars; numbers, true, false and null plain scalars
// with their JSON spelling. Nesting is walked without recursion.
Node ToNode(JsonValue* root, std::string_view json) {
  auto scalar = [&](JsonValue* v) {
    if (v->kind == JsonValue::Kind::kString) return Node::String(std::move(v->text));
    return Node::Plain(std::string(json.substr(v->begin, v->end - v->begin)));
  };
  auto collection = [](const JsonValue& v) {
    return v.kind == JsonValue::Kind::kObject ? Node::Mapping() : Node::Sequence();
  };
  auto nested = [](const JsonValue& v) {
    return v.kind == JsonValue::Kind::kObject || v.kind == JsonValue::Kind::kArray;
  };
  if (!nested(*root)) return scalar(root);
  struct Open {
    JsonValue* value;
    Node node;
    size_t next = 0;
  };
  std::vector<Open> open;
  open.push_back({root, collection(*root)});
  while (true) {
    Open& top = open.back();
    const bool object = top.value->kind == JsonValue::Kind::kObject;
    const size_t count = object ? top.value->members.size() : top.value->items.size();
    if (top.next < count) {
      const size_t i = top.next++;
      JsonValue* child = object ? &top.value->members[i].second : &top.value->items[i];
      if (nested(*child)) {
        open.push_back({child, collection(*child)});
        continue;
      }
      if (object) {
        top.node.Add(Node::String(std::move(top.value->members[i].first)), scalar(child));
      } else {
        top.node.Append(scalar(child));
      }
      continue;
    }
    Node done = std::move(top.node);
    open.pop_back();
    if (open.empty()) return done;
    Open& parent = open.back();
    if (parent.value->kind == JsonValue::Kind::kObject) {
      parent.node.Add(Node::String(std::move(parent.value->members[parent.next - 1].first)),
                      std::move(done));
    } else {
      parent.node.Append(std::move(done));
    }
  }
}

}  // namespace

errors::Result<Node> ReadJSON(std::string_view json) {
  if (!utf8::Valid(json)) return errors::New("yaml: invalid UTF-8 octet sequence");
  if (json.find_first_not_of(" \t\n\r") == std::string_view::npos) return Node::Null();
  JsonValue value;
  JsonFault fault;
  const gofmt::JsonReadOptions options{
      .refuse_lone_surrogates = true, .allow_tab_in_strings = true, .check_utf8 = false};
  if (!gofmt::ReadJson(json, options, &value, &fault)) {
    return errors::New("yaml: line " + std::to_string(Line(json, fault.pos)) + ": " +
                       std::string(Problem(fault.code)));
  }
  return ToNode(&value, json);
}

}  // namespace tq::lib::yaml
