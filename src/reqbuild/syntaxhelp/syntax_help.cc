#include "reqbuild/syntaxhelp/syntax_help.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace tq::reqbuild::syntaxhelp {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

// The type of a value as the help walks it.
struct Type {
  enum Kind { kMessage, kList, kMap, kEnum, kScalar, kBytes, kWellknown, kOneof } kind = kScalar;
  const FieldDescriptor* field = nullptr;   // the field whose value this is
  const view::MessageView* view = nullptr;  // kMessage
  const view::FieldView* group = nullptr;   // kOneof
  const view::MessageView* group_owner = nullptr;
  std::string wellknown;  // kWellknown: the printed word
  std::string variant;    // the view variant of message values
};

const std::map<std::string, std::string>& WellknownWords() {
  static const auto* words = new std::map<std::string, std::string>{
      {"google.protobuf.Any", "any"},
      {"google.protobuf.Duration", "duration"},
      {"google.protobuf.ListValue", "list"},
      {"google.rpc.Status", "status"},
      {"google.protobuf.Struct", "struct"},
      {"google.type.TimeOfDay", "timeofday"},
      {"google.protobuf.Timestamp", "timestamp"},
      {"google.protobuf.Value", "value"},
      {"google.protobuf.StringValue", "string"},
      {"google.protobuf.BoolValue", "boolean"},
      {"google.protobuf.Int32Value", "integer"},
      {"google.protobuf.UInt32Value", "uint"},
      {"google.protobuf.Int64Value", "integer"},
      {"google.protobuf.UInt64Value", "uint"},
      {"google.protobuf.FloatValue", "float"},
      {"google.protobuf.DoubleValue", "float64"},
      {"google.protobuf.BytesValue", "bytes"},
  };
  return *words;
}

class Generator {
 public:
  Generator(const view::Views& views, bool json) : views_(views), json_(json) {}

  // The type of one value of `fv` (an element of a list or map when `element`).
  Type TypeOf(const view::FieldView& fv, bool element) const {
    Type t;
    t.field = fv.field;
    t.variant = fv.variant;
    const FieldDescriptor* f = fv.field;
    if (!element && f->is_map()) {
      t.kind = Type::kMap;
      return t;
    }
    if (!element && f->is_repeated()) {
      t.kind = Type::kList;
      return t;
    }
    if (fv.unit_bytes) {
      t.kind = Type::kWellknown;
      t.wellknown = "bytes";
      return t;
    }
    return ValueType(f, fv.variant);
  }

  Type ValueType(const FieldDescriptor* f, const std::string& variant) const {
    Type t;
    t.field = f;
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_ENUM:
        t.kind = Type::kEnum;
        return t;
      case FieldDescriptor::CPPTYPE_MESSAGE: {
        auto w = WellknownWords().find(f->message_type()->full_name());
        if (w != WellknownWords().end()) {
          t.kind = Type::kWellknown;
          t.wellknown = w->second;
          return t;
        }
        t.kind = Type::kMessage;
        t.view = &views_.Of(f->message_type(), variant);
        return t;
      }
      default:
        t.kind = f->type() == FieldDescriptor::TYPE_BYTES ? Type::kBytes : Type::kScalar;
        return t;
    }
  }

  void Render(const Type& t) {
    switch (t.kind) {
      case Type::kWellknown:
        Word(t.wellknown);
        return;
      case Type::kEnum:
        RenderEnum(t.field->enum_type());
        return;
      case Type::kBytes:
        Word("bytes");
        return;
      case Type::kScalar:
        Word(BasicWord(t.field));
        return;
      case Type::kList:
        RenderList(t);
        return;
      case Type::kMap:
        RenderMap(t);
        return;
      case Type::kOneof:
        RenderOneof(t);
        return;
      case Type::kMessage:
        RenderMessage(*t.view);
        return;
    }
  }

  std::string Take() { return std::move(out_); }

 private:
  static std::string BasicWord(const FieldDescriptor* f) {
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_BOOL:
        return "boolean";
      case FieldDescriptor::CPPTYPE_INT32:
      case FieldDescriptor::CPPTYPE_INT64:
        return "integer";
      case FieldDescriptor::CPPTYPE_UINT32:
      case FieldDescriptor::CPPTYPE_UINT64:
        return "uint";
      case FieldDescriptor::CPPTYPE_FLOAT:
        return "float32";
      case FieldDescriptor::CPPTYPE_DOUBLE:
        return "float64";
      default:
        return "string";
    }
  }

  void Word(std::string_view w) {
    if (json_) {
      out_.append("\"").append(w).append("\"");
    } else {
      out_.append(w);
    }
  }

  void Newline() {
    out_.push_back('\n');
    out_.append(static_cast<size_t>(depth_) * 2, ' ');
  }

  void RenderEnum(const google::protobuf::EnumDescriptor* e) {
    std::string joined;
    for (int i = 0; i < e->value_count(); ++i) {
      std::string lower = e->value(i)->name();
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.find("unspecified") != std::string::npos) continue;
      if (!joined.empty()) joined.push_back('|');
      joined += e->value(i)->name();
    }
    if (json_ || !joined.empty()) Word(joined);
  }

  void RenderList(const Type& t) {
    const Type e = ValueType(t.field, t.variant);
    if (!json_ && e.kind == Type::kScalar) {
      Render(e);
      out_.append(",...");
      return;
    }
    out_.append("[");
    ++depth_;
    Newline();
    Render(e);
    out_.append(", ...");
    --depth_;
    Newline();
    out_.append("]");
  }

  void RenderMap(const Type& t) {
    const Type value = ValueType(t.field->message_type()->map_value(), t.variant);
    if (!json_) {
      out_.append("{key=");
      Render(value);
      out_.append(", key=...}");
      return;
    }
    out_.append("{");
    ++depth_;
    Newline();
    Word("<key>");
    out_.append(": ");
    Render(value);
    out_.append(", ...");
    --depth_;
    Newline();
    out_.append("}");
  }

  // The fields with a flag name, by the key each help shows them under.
  std::map<std::string, const view::FieldView*> Fields(const std::vector<view::FieldView>& fields) {
    std::map<std::string, const view::FieldView*> out;
    for (const view::FieldView& fv : fields) {
      if (fv.name.empty() || fv.output_only) continue;
      out[json_ ? (fv.json.empty() ? "-" : fv.json) : fv.name] = &fv;
    }
    return out;
  }

  Type FieldType(const view::FieldView& fv, const view::MessageView& owner) const {
    if (fv.is_oneof()) {
      Type t;
      t.kind = Type::kOneof;
      t.group = &fv;
      t.group_owner = &owner;
      return t;
    }
    return TypeOf(fv, false);
  }

  void RenderOneof(const Type& t) {
    std::map<std::string, const view::FieldView*> members = Fields(t.group->members);
    if (json_) {
      RenderObject(members, *t.group_owner);
      return;
    }
    bool first = true;
    for (const auto& [key, fv] : members) {
      if (!first) out_.append(" | ");
      first = false;
      out_.append(key).append("=");
      Render(FieldType(*fv, *t.group_owner));
    }
  }

  void RenderMessage(const view::MessageView& v) {
    const std::string& name = v.mirror_name;
    if (marks_[name] > 0) {
      size_t cut = name.rfind('_');
      Word("<" + (cut == std::string::npos ? name : name.substr(cut + 1)) + ">");
      return;
    }
    ++marks_[name];
    RenderObject(Fields(v.fields), v);
    --marks_[name];
  }

  void RenderObject(const std::map<std::string, const view::FieldView*>& fields,
                    const view::MessageView& owner) {
    if (fields.empty()) {
      out_.append("{}");
      return;
    }
    out_.append("{");
    ++depth_;
    size_t i = 0;
    for (const auto& [key, fv] : fields) {
      Newline();
      if (json_) {
        Word(key);
        out_.append(": ");
      } else {
        out_.append(key).append(" = ");
      }
      Render(FieldType(*fv, owner));
      if (++i < fields.size()) out_.append(",");
    }
    --depth_;
    Newline();
    out_.append("}");
  }

  const view::Views& views_;
  bool json_;
  std::string out_;
  std::map<std::string, int> marks_;
  int depth_ = 0;
};

struct Cache {
  std::mutex mu;
  std::map<std::string, std::string> texts;
};

std::string Generate(const view::FieldView& field, const view::Views& views, bool json) {
  static Cache* caches = new Cache[2];
  Cache& cache = caches[json ? 1 : 0];
  // The root type: the field's own type (a member stands for its message).
  const std::string key = field.field->full_name() + "/" + field.variant + "@" +
                          std::to_string(reinterpret_cast<uintptr_t>(&views));
  {
    std::lock_guard<std::mutex> lock(cache.mu);
    auto it = cache.texts.find(key);
    if (it != cache.texts.end()) return it->second;
  }
  Generator g(views, json);
  g.Render(g.TypeOf(field, false));
  std::string text = g.Take();
  std::lock_guard<std::mutex> lock(cache.mu);
  cache.texts[key] = text;
  return text;
}

}  // namespace

std::string GenerateSyntaxHelp(const view::FieldView& field, const view::Views& views) {
  return Generate(field, views, false);
}

std::string GenerateJSONSyntaxHelp(const view::FieldView& field, const view::Views& views) {
  return Generate(field, views, true);
}

std::string ComposeFlagHelp(std::string_view usage, std::string_view shorthand,
                            std::string_view json, std::string_view fields) {
  std::string out(usage);
  if (!shorthand.empty()) out.append("\nShorthand Syntax:\n").append(shorthand);
  if (!json.empty()) out.append("\nJSON Syntax:\n\"").append(json).append("\"");
  if (!fields.empty()) out.append("\nFields:\n").append(fields);
  return out;
}

}  // namespace tq::reqbuild::syntaxhelp
