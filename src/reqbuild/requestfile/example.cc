#include "reqbuild/requestfile/example.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "lib/yaml/emitter.h"
#include "lib/yaml/node.h"
#include "view/value_types.h"

namespace tq::reqbuild::requestfile {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using view::JsonValue;

JsonValue Make(JsonValue::Kind kind, std::string text = {}) {
  JsonValue v;
  v.kind = kind;
  v.text = std::move(text);
  return v;
}

class Builder {
 public:
  explicit Builder(const view::Views& views) : views_(views) {}

  JsonValue Record(const view::MessageView& view) {
    const std::string key = view.descriptor->full_name() + "/" + view.variant;
    if (expanding_.count(key) != 0) return Make(JsonValue::Kind::kObject);
    expanding_.insert(key);
    JsonValue out = Fields(view.fields);
    expanding_.erase(key);
    return out;
  }

 private:
  JsonValue Fields(const std::vector<view::FieldView>& fields) {
    JsonValue out = Make(JsonValue::Kind::kObject);
    for (const view::FieldView& fv : fields) {
      if (fv.json.empty() || fv.no_template || fv.output_only) continue;
      if (fv.is_oneof()) {
        out.members.emplace_back(fv.json, Fields(fv.members));
      } else {
        out.members.emplace_back(fv.json, Field(fv));
      }
    }
    return out;
  }

  JsonValue Field(const view::FieldView& fv) {
    const FieldDescriptor* f = fv.field;
    if (f->is_map()) {
      JsonValue out = Make(JsonValue::Kind::kObject);
      const FieldDescriptor* key = f->message_type()->map_key();
      const FieldDescriptor* value = f->message_type()->map_value();
      std::string key_text;
      if (key->cpp_type() == FieldDescriptor::CPPTYPE_BOOL) {
        key_text = "false";
      } else if (key->cpp_type() != FieldDescriptor::CPPTYPE_STRING) {
        key_text = "0";
      }
      out.members.emplace_back(key_text, Single(value, fv.variant));
      return out;
    }
    if (f->is_repeated()) {
      JsonValue out = Make(JsonValue::Kind::kArray);
      out.items.push_back(Single(f, fv.variant));
      return out;
    }
    return Single(f, fv.variant);
  }

  // The example of one value of `f`'s type (an element for lists and maps).
  JsonValue Single(const FieldDescriptor* f, const std::string& variant) {
    if (std::optional<std::string> special = view::SpecialExample(f)) {
      auto parsed = view::ParseJson(*special);
      if (parsed.ok()) return std::move(parsed).value();
    }
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_BOOL:
        return Make(JsonValue::Kind::kBool);
      case FieldDescriptor::CPPTYPE_STRING:
        return Make(JsonValue::Kind::kString);
      case FieldDescriptor::CPPTYPE_ENUM:
        return Make(JsonValue::Kind::kString);
      case FieldDescriptor::CPPTYPE_MESSAGE:
        return Message(f->message_type(), variant);
      default:
        return Make(JsonValue::Kind::kNumber, "0");
    }
  }

  JsonValue Message(const Descriptor* d, const std::string& variant) {
    const std::string& name = d->full_name();
    if (name == "google.protobuf.Any" || name == "google.protobuf.Struct" ||
        name == "google.protobuf.Value" || name == "google.protobuf.ListValue") {
      return Make(JsonValue::Kind::kNull);  // holds any value
    }
    if (d->file()->package() == "google.protobuf" && name.size() > 5 &&
        name.compare(name.size() - 5, 5, "Value") == 0 && d->field_count() == 1) {
      return Single(d->field(0), "");  // wrappers: the zero of the wrapped value
    }
    return Record(views_.Of(d, variant));
  }

  const view::Views& views_;
  std::set<std::string> expanding_;
};

void AppendIndent(std::string* out, int depth) {
  out->push_back('\n');
  out->append(static_cast<size_t>(depth) * 2, ' ');
}

void WriteJson(const JsonValue& v, int depth, std::string* out) {
  switch (v.kind) {
    case JsonValue::Kind::kObject: {
      if (v.members.empty()) {
        out->append("{}");
        return;
      }
      std::vector<const std::pair<std::string, JsonValue>*> sorted;
      for (const auto& m : v.members) sorted.push_back(&m);
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const auto* a, const auto* b) { return a->first < b->first; });
      out->push_back('{');
      for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0) out->push_back(',');
        AppendIndent(out, depth + 1);
        view::AppendJsonString(out, sorted[i]->first);
        out->append(": ");
        WriteJson(sorted[i]->second, depth + 1, out);
      }
      AppendIndent(out, depth);
      out->push_back('}');
      return;
    }
    case JsonValue::Kind::kArray: {
      if (v.items.empty()) {
        out->append("[]");
        return;
      }
      out->push_back('[');
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i > 0) out->push_back(',');
        AppendIndent(out, depth + 1);
        WriteJson(v.items[i], depth + 1, out);
      }
      AppendIndent(out, depth);
      out->push_back(']');
      return;
    }
    default:
      out->append(view::ToJsonText(v));
  }
}

// The document with every object's keys in natural order.
JsonValue NaturallySorted(const JsonValue& v) {
  JsonValue out = v;
  for (JsonValue& item : out.items) item = NaturallySorted(item);
  for (auto& [k, m] : out.members) m = NaturallySorted(m);
  std::stable_sort(out.members.begin(), out.members.end(),
                   [](const auto& a, const auto& b) { return NaturalLess(a.first, b.first); });
  return out;
}

// One scalar as the YAML writer spells it (quoted where a YAML 1.1 reader
// would take it for something else).
lib::errors::Result<std::string> Scalar(const JsonValue& v) {
  lib::yaml::Node node = lib::yaml::Node::Null();
  switch (v.kind) {
    case JsonValue::Kind::kString:
      node = lib::yaml::Node::CompatString(v.text);
      break;
    case JsonValue::Kind::kNumber:
      node = lib::yaml::Node::Plain(v.text);
      break;
    case JsonValue::Kind::kBool:
      node = lib::yaml::Node::Bool(v.boolean);
      break;
    case JsonValue::Kind::kObject:
      return std::string("{}");
    case JsonValue::Kind::kArray:
      return std::string("[]");
    default:
      break;
  }
  auto text = lib::yaml::Emit(node, 2);
  if (!text.ok()) return text.error();
  std::string out = std::move(text).value();
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool IsBlock(const JsonValue& v) {
  return (v.kind == JsonValue::Kind::kObject && !v.members.empty()) ||
         (v.kind == JsonValue::Kind::kArray && !v.items.empty());
}

// Block layout: two spaces per mapping level, sequence items at the
// indentation of their key. `first` is what goes before the first line (a
// "- " of an enclosing item), which then takes no indentation of its own.
lib::errors::Error WriteYaml(const JsonValue& v, size_t indent, std::string first,
                             std::string* out) {
  const std::string pad(indent, ' ');
  auto lead = [&]() {
    if (!first.empty()) {
      out->append(first);
      first.clear();
    } else {
      out->append(pad);
    }
  };
  if (v.kind == JsonValue::Kind::kObject) {
    for (const auto& [key, value] : v.members) {
      view::JsonValue key_value;
      key_value.kind = JsonValue::Kind::kString;
      key_value.text = key;
      auto k = Scalar(key_value);
      if (!k.ok()) return k.error();
      lead();
      out->append(k.value()).append(":");
      if (value.kind == JsonValue::Kind::kObject && IsBlock(value)) {
        out->push_back('\n');
        if (auto err = WriteYaml(value, indent + 2, "", out)) return err;
      } else if (IsBlock(value)) {
        out->push_back('\n');
        if (auto err = WriteYaml(value, indent, "", out)) return err;
      } else {
        auto text = Scalar(value);
        if (!text.ok()) return text.error();
        out->append(" ").append(text.value()).push_back('\n');
      }
    }
    return nullptr;
  }
  for (const JsonValue& item : v.items) {
    std::string dash = first.empty() ? pad + "- " : first + "- ";
    first.clear();
    if (IsBlock(item)) {
      if (auto err = WriteYaml(item, indent + 2, dash, out)) return err;
    } else {
      auto text = Scalar(item);
      if (!text.ok()) return text.error();
      out->append(dash).append(text.value()).push_back('\n');
    }
  }
  return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || (c & 0x80); }

}  // namespace

JsonValue GenerateExampleRequest(const view::MessageView& view, const view::Views& views) {
  return Builder(views).Record(view);
}

std::string ExampleJson(const JsonValue& doc) {
  std::string out;
  WriteJson(doc, 0, &out);
  return out;
}

lib::errors::Result<std::string> ExampleYaml(const JsonValue& doc) {
  const JsonValue sorted = NaturallySorted(doc);
  std::string out;
  if (!IsBlock(sorted)) {
    auto text = Scalar(sorted);
    if (!text.ok()) return lib::errors::Errorf("marshal example yaml: %w", text.error());
    return text.value() + "\n";
  }
  if (auto err = WriteYaml(sorted, 0, "", &out)) {
    return lib::errors::Errorf("marshal example yaml: %w", err);
  }
  return out;
}

bool NaturalLess(std::string_view a, std::string_view b) {
  bool digits = false;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) {
      digits = IsDigit(a[i]);
      continue;
    }
    const bool al = IsLetter(a[i]);
    const bool bl = IsLetter(b[i]);
    if (al && bl) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    if (al || bl) return digits ? al : bl;
    int64_t an = 0;
    int64_t bn = 0;
    if (a[i] == '0' || b[i] == '0') {
      for (size_t j = i; j-- > 0 && IsDigit(a[j]);) {
        if (a[j] != '0') {
          an = 1;
          bn = 1;
          break;
        }
      }
    }
    size_t ai = i;
    size_t bi = i;
    for (; ai < a.size() && IsDigit(a[ai]); ++ai) an = an * 10 + (a[ai] - '0');
    for (; bi < b.size() && IsDigit(b[bi]); ++bi) bn = bn * 10 + (b[bi] - '0');
    if (an != bn) return an < bn;
    if (ai != bi) return ai < bi;
    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

}  // namespace tq::reqbuild::requestfile
