#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>

#include "lib/gofmt/sprintf.h"
#include "lib/yaml/document.h"
#include "lib/yaml/resolve.h"
#include "reqbuild/diagnostics/diagnostics.h"

namespace tq::reqbuild::diagnostics {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

// What a value is checked against.
struct Type {
  enum Kind { kNone, kRecord, kMap, kList, kScalar } kind = kNone;  // kNone: not looked into
  const view::MessageView* view = nullptr;                          // kRecord
  const FieldDescriptor* field = nullptr;  // kScalar, and the element of kMap/kList
  std::string variant;
};

// yaml-cpp shares aliased nodes, so the walks below would visit an alias's subtree once per
// use: the document reader's alias limit is applied first, and data it refuses gets no snippets
// (its own error stands), as with a syntax error.
std::optional<YAML::Node> Load(std::string_view data) {
  if (!lib::yaml::ParseYAML(data).ok()) return std::nullopt;
  try {
    YAML::Node root = YAML::Load(std::string(data));
    if (!root.IsDefined() || root.IsNull()) return std::nullopt;
    return root;
  } catch (const YAML::Exception&) {
    return std::nullopt;
  }
}

Position PositionOf(const YAML::Node& node) {
  const YAML::Mark mark = node.Mark();
  int length = 1;
  if (node.IsScalar()) length = std::max(1, static_cast<int>(node.Scalar().size()));
  return {mark.line + 1, mark.column + 1, length};
}

class Walker {
 public:
  Walker(const view::Views& views, std::vector<Diagnostic>* out) : views_(views), out_(out) {}

  // The type of one value of `f` (an element when `element`).
  Type TypeOf(const FieldDescriptor* f, const std::string& variant, bool element) const {
    Type t;
    t.field = f;
    t.variant = variant;
    if (!element && f->is_map()) {
      t.kind = Type::kMap;
      t.field = f->message_type()->map_value();
      return t;
    }
    if (!element && f->is_repeated()) {
      t.kind = Type::kList;
      return t;
    }
    switch (f->type()) {
      case FieldDescriptor::TYPE_ENUM:
      case FieldDescriptor::TYPE_BYTES:  // base64 text, decoded by its own rules
        t.kind = Type::kNone;
        return t;
      case FieldDescriptor::TYPE_MESSAGE:
      case FieldDescriptor::TYPE_GROUP:
        // Value types (durations, timestamps, wrappers, any values) decode themselves.
        if (f->message_type()->file()->package().rfind("google.", 0) == 0) {
          t.kind = Type::kNone;
        } else {
          t.kind = Type::kRecord;
          t.view = &views_.Of(f->message_type(), variant);
        }
        return t;
      default:
        t.kind = Type::kScalar;
        return t;
    }
  }

  Type FieldType(const view::FieldView& fv) const {
    if (fv.is_oneof() || fv.unit_bytes || fv.field == nullptr) return {};
    return TypeOf(fv.field, fv.variant, false);
  }

  void Walk(const YAML::Node& node, const Type& type, const std::string& path) {
    if (type.kind == Type::kNone || !node.IsDefined()) return;
    if (node.IsSequence()) {
      WalkSequence(node, type, path);
    } else if (node.IsMap()) {
      WalkMapping(node, type, path);
    } else if (node.IsScalar()) {
      CheckScalar(node, type, path);
    }
  }

 private:
  static std::string Child(const std::string& path, const std::string& step) {
    return path.empty() ? step : path + "." + step;
  }

  static std::string FriendlyKind(const Type& type) {
    switch (type.kind) {
      case Type::kList:
        return "array";
      case Type::kMap:
      case Type::kRecord:
        return "object";
      default:
        break;
    }
    switch (type.field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_BOOL:
        return "bool";
      case FieldDescriptor::CPPTYPE_INT32:
      case FieldDescriptor::CPPTYPE_INT64:
      case FieldDescriptor::CPPTYPE_UINT32:
      case FieldDescriptor::CPPTYPE_UINT64:
        return "int";
      case FieldDescriptor::CPPTYPE_FLOAT:
      case FieldDescriptor::CPPTYPE_DOUBLE:
        return "float";
      case FieldDescriptor::CPPTYPE_STRING:
        return "string";
      default:
        return std::string(type.field->type_name());
    }
  }

  void Add(const YAML::Node& node, const std::string& path, std::string message,
           bool whole_node = false) {
    Position p = PositionOf(node);
    if (whole_node) p.length = 1;
    out_->push_back({path, p, std::move(message)});
  }

  void WalkSequence(const YAML::Node& node, const Type& type, const std::string& path) {
    if (type.kind != Type::kList) {
      Add(node, path, "expected " + FriendlyKind(type) + ", got array", true);
      return;
    }
    const Type element = TypeOf(type.field, type.variant, true);
    for (size_t i = 0; i < node.size(); ++i) Walk(node[i], element, Child(path, std::to_string(i)));
  }

  void WalkMapping(const YAML::Node& node, const Type& type, const std::string& path) {
    if (type.kind == Type::kMap) {
      const Type value = TypeOf(type.field, type.variant, true);
      for (const auto& kv : node) Walk(kv.second, value, Child(path, kv.first.Scalar()));
      return;
    }
    if (type.kind != Type::kRecord) {
      Add(node, path, "expected " + FriendlyKind(type) + ", got object", true);
      return;
    }
    std::map<std::string, const view::FieldView*> fields;
    std::map<std::string, const view::FieldView*> members;
    for (const view::FieldView& fv : type.view->fields) {
      if (fv.json.empty()) continue;
      fields[fv.json] = &fv;
      if (fv.is_oneof()) {
        for (const view::FieldView& m : fv.members) {
          if (!m.json.empty()) members.emplace(m.json, &m);
        }
      }
    }
    for (const auto& kv : node) {
      const std::string key = kv.first.IsScalar() ? kv.first.Scalar() : std::string();
      const view::FieldView* fv = nullptr;
      if (auto it = fields.find(key); it != fields.end()) {
        fv = it->second;
      } else if (auto m = members.find(key); m != members.end()) {
        fv = m->second;
      }
      if (fv == nullptr) continue;
      const std::string child = Child(path, key);
      if (fv->json_string && kv.second.IsScalar()) {
        CheckStringTagged(kv.second, FieldType(*fv), child);
      } else {
        Walk(kv.second, FieldType(*fv), child);
      }
    }
  }

  static std::string Classify(const YAML::Node& node) {
    const std::string& tag = node.Tag();
    if (tag == "!") return "string";  // quoted
    if (tag == "?" || tag.empty()) {
      switch (lib::yaml::Resolve(node.Scalar())) {
        case lib::yaml::ResolvedType::kInt:
          return "int";
        case lib::yaml::ResolvedType::kFloat:
          return "float";
        case lib::yaml::ResolvedType::kBool:
          return "bool";
        case lib::yaml::ResolvedType::kNull:
          return "null";
        default:
          return "string";
      }
    }
    for (const char* t : {"int", "float", "bool", "null"}) {
      if (tag == std::string("tag:yaml.org,2002:") + t) return t;
    }
    return "string";
  }

  void CheckScalar(const YAML::Node& node, const Type& type, const std::string& path) {
    const std::string got = Classify(node);
    if (got == "null") return;
    bool ok = false;
    if (type.kind == Type::kScalar) {
      switch (type.field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_BOOL:
          ok = got == "bool";
          break;
        case FieldDescriptor::CPPTYPE_INT32:
        case FieldDescriptor::CPPTYPE_INT64:
        case FieldDescriptor::CPPTYPE_UINT32:
        case FieldDescriptor::CPPTYPE_UINT64:
          ok = got == "int";
          break;
        case FieldDescriptor::CPPTYPE_FLOAT:
        case FieldDescriptor::CPPTYPE_DOUBLE:
          ok = got == "int" || got == "float";
          break;
        case FieldDescriptor::CPPTYPE_STRING:
          ok = got == "string";
          break;
        default:
          break;
      }
    }
    if (!ok) Add(node, path, "expected " + FriendlyKind(type) + ", got " + got);
  }

  void CheckStringTagged(const YAML::Node& node, const Type& type, const std::string& path) {
    if (type.kind != Type::kScalar || Classify(node) == "null") return;
    const std::string& text = node.Scalar();
    bool ok = true;
    std::string example;
    char* end = nullptr;
    errno = 0;
    switch (type.field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_UINT32:
      case FieldDescriptor::CPPTYPE_UINT64:
        example = "\"42\"";
        ok = !text.empty() && text[0] != '-' && text[0] != '+' &&
             (std::strtoull(text.c_str(), &end, 10), errno == 0 && *end == '\0');
        break;
      case FieldDescriptor::CPPTYPE_INT32:
      case FieldDescriptor::CPPTYPE_INT64:
        example = "\"42\"";
        ok = !text.empty() && (std::strtoll(text.c_str(), &end, 10), errno == 0 && *end == '\0') &&
             text[0] != ' ';
        break;
      case FieldDescriptor::CPPTYPE_FLOAT:
      case FieldDescriptor::CPPTYPE_DOUBLE:
        example = "\"3.14\"";
        ok = !text.empty() && text[0] != ' ' &&
             (std::strtod(text.c_str(), &end), errno == 0 && *end == '\0');
        break;
      case FieldDescriptor::CPPTYPE_BOOL: {
        example = "\"true\"";
        static const char* kWords[] = {"1", "t", "T", "TRUE",  "true",  "True",
                                       "0", "f", "F", "FALSE", "false", "False"};
        ok = std::find(std::begin(kWords), std::end(kWords), text) != std::end(kWords);
        break;
      }
      default:
        return;
    }
    if (!ok) {
      Add(node, path,
          lib::gofmt::Sprintf("expected %s string (e.g. %s), got %q", FriendlyKind(type), example,
                              text));
    }
  }

  const view::Views& views_;
  std::vector<Diagnostic>* out_;
};

}  // namespace

std::vector<Diagnostic> Validate(std::string_view data, const view::MessageView& view,
                                 const view::Views& views) {
  std::vector<Diagnostic> out;
  std::optional<YAML::Node> root = Load(data);
  if (!root) return out;
  Type top;
  top.kind = Type::kRecord;
  top.view = &view;
  Walker(views, &out).Walk(*root, top, "");
  return out;
}

struct Index::Impl {
  YAML::Node root;
};

Index::Index(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Index::~Index() = default;

std::unique_ptr<Index> Index::Build(std::string_view data) {
  std::optional<YAML::Node> root = Load(data);
  if (!root) return nullptr;
  return std::unique_ptr<Index>(new Index(std::make_unique<Impl>(Impl{*root})));
}

bool Index::Locate(std::string_view path, Position* out) const {
  std::string p(path);
  std::string cleaned;
  for (char c : p) {
    if (c == '[') {
      cleaned.push_back('.');
    } else if (c != ']') {
      cleaned.push_back(c);
    }
  }
  YAML::Node node = impl_->root;
  size_t start = 0;
  while (start <= cleaned.size()) {
    size_t dot = cleaned.find('.', start);
    std::string step =
        cleaned.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    start = dot == std::string::npos ? cleaned.size() + 1 : dot + 1;
    if (step.empty()) continue;
    if (node.IsSequence()) {
      if (step.find_first_not_of("0123456789") != std::string::npos) return false;
      errno = 0;
      unsigned long long i = std::strtoull(step.c_str(), nullptr, 10);
      if (errno != 0 || i >= node.size()) return false;
      YAML::Node item = node[static_cast<size_t>(i)];
      node.reset(item);  // operator= would write through to the tree
    } else if (node.IsMap()) {
      bool ok = false;
      for (const auto& kv : node) {
        if (kv.first.IsScalar() && kv.first.Scalar() == step) {
          YAML::Node value = kv.second;
          node.reset(value);
          ok = true;
          break;
        }
      }
      if (!ok) return false;
    } else {
      return false;
    }
  }
  *out = PositionOf(node);
  return true;
}

}  // namespace tq::reqbuild::diagnostics
