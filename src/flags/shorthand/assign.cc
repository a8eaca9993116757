#include "flags/shorthand/assign.h"

#include <algorithm>
#include <set>

#include "lib/gofmt/quote.h"
#include "lib/gofmt/strconv.h"
#include "view/enum_string.h"
#include "view/json_doc.h"
#include "view/unit_bytes.h"
#include "view/value_types.h"

namespace tq::flags::shorthand {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using lib::errors::Error;
using Kind = ShorthandValue::Kind;

// The names %T gives the four kinds of parsed value.
const char* TypeName(const ShorthandValue& v) {
  switch (v.kind) {
    case Kind::kText:
      return "string";
    case Kind::kBool:
      return "bool";
    case Kind::kList:
      return "[]interface {}";
    case Kind::kObject:
      return "map[string]interface {}";
  }
  return "";
}

// The kind word of a target in "expected bool, got %s".
std::string TargetKind(const FieldDescriptor* f) {
  if (f->is_map()) return "map";
  if (f->is_repeated()) return "slice";
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return "int32";
    case FieldDescriptor::CPPTYPE_INT64:
      return "int64";
    case FieldDescriptor::CPPTYPE_UINT32:
      return "uint32";
    case FieldDescriptor::CPPTYPE_UINT64:
      return "uint64";
    case FieldDescriptor::CPPTYPE_FLOAT:
      return "float32";
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return "float64";
    case FieldDescriptor::CPPTYPE_BOOL:
      return "bool";
    case FieldDescriptor::CPPTYPE_STRING:
      return f->type() == FieldDescriptor::TYPE_BYTES ? "slice" : "string";
    default:
      return "struct";
  }
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string FieldKey(const view::FieldView& fv) { return !fv.name.empty() ? fv.name : fv.json; }

// The JSON form of a parsed tree (text as strings), for value types that read
// whole objects and lists.
view::JsonValue ToJson(const ShorthandValue& v) {
  view::JsonValue j;
  switch (v.kind) {
    case Kind::kText:
      j.kind = view::JsonValue::Kind::kString;
      j.text = v.text;
      break;
    case Kind::kBool:
      j.kind = view::JsonValue::Kind::kBool;
      j.boolean = v.boolean;
      break;
    case Kind::kList:
      j.kind = view::JsonValue::Kind::kArray;
      for (const auto& item : v.items) j.items.push_back(ToJson(item));
      break;
    case Kind::kObject:
      j.kind = view::JsonValue::Kind::kObject;
      for (const auto& [k, m] : v.members) j.members.emplace_back(k, ToJson(m));
      break;
  }
  return j;
}

// Text as JSON input: bare when it reads as a boolean or a number, else quoted.
std::string TextAsJson(const std::string& text) {
  std::string lower = Lower(text);
  if (lower == "true" || lower == "false" || lib::gofmt::ParseInt(text, 10, 64).ok() ||
      lib::gofmt::ParseFloat(text, 64).ok()) {
    return text;
  }
  return lib::gofmt::Quote(text);
}

bool SameKey(const google::protobuf::Message& a, const google::protobuf::Message& b,
             const FieldDescriptor* key) {
  const Reflection* ra = a.GetReflection();
  const Reflection* rb = b.GetReflection();
  switch (key->cpp_type()) {
    case FieldDescriptor::CPPTYPE_STRING:
      return ra->GetString(a, key) == rb->GetString(b, key);
    case FieldDescriptor::CPPTYPE_INT32:
      return ra->GetInt32(a, key) == rb->GetInt32(b, key);
    case FieldDescriptor::CPPTYPE_INT64:
      return ra->GetInt64(a, key) == rb->GetInt64(b, key);
    case FieldDescriptor::CPPTYPE_UINT32:
      return ra->GetUInt32(a, key) == rb->GetUInt32(b, key);
    case FieldDescriptor::CPPTYPE_UINT64:
      return ra->GetUInt64(a, key) == rb->GetUInt64(b, key);
    case FieldDescriptor::CPPTYPE_BOOL:
      return ra->GetBool(a, key) == rb->GetBool(b, key);
    default:
      return false;
  }
}

// Assigns parsed values to fields; singular fields are set, repeated ones
// (list elements) appended.
class Assigner {
 public:
  explicit Assigner(const view::Views& views) : views_(views) {}

  Error Message(const ShorthandValue& obj, google::protobuf::Message* msg,
                const view::MessageView& mv);
  Error Field(const ShorthandValue& v, google::protobuf::Message* msg, const view::FieldView& fv);

 private:
  Error Oneof(const ShorthandValue& v, google::protobuf::Message* msg, const view::FieldView& fv);
  Error Map(const ShorthandValue& v, google::protobuf::Message* msg, const view::FieldView& fv);
  Error List(const ShorthandValue& v, google::protobuf::Message* msg, const view::FieldView& fv);
  // One value into `f` of `msg`: singular, or appended when `f` is repeated.
  Error Single(const ShorthandValue& v, google::protobuf::Message* msg, const FieldDescriptor* f,
               const view::FieldView& fv);
  Error Scalar(const ShorthandValue& v, google::protobuf::Message* msg, const FieldDescriptor* f,
               const view::FieldView& fv);
  Error WellKnownOrEnum(const std::string& json, google::protobuf::Message* msg,
                        const FieldDescriptor* f, const view::FieldView& fv);

  const view::Views& views_;
};

// Oneof members written beside their group move into the group's object.
void LiftFlatOneofKeys(ShorthandValue* obj, const view::MessageView& mv) {
  std::set<std::string> parent_keys;
  for (const view::FieldView& fv : mv.fields) {
    std::string k = FieldKey(fv);
    if (!k.empty()) parent_keys.insert(k);
  }
  for (const view::FieldView& group : mv.fields) {
    if (!group.is_oneof()) continue;
    std::string gk = FieldKey(group);
    if (gk.empty()) continue;
    const ShorthandValue* existing = obj->Find(gk);
    if (existing != nullptr && existing->kind != Kind::kObject) continue;
    std::vector<std::string> member_keys;
    for (const view::FieldView& m : group.members) {
      std::string k = FieldKey(m);
      if (!k.empty() && k != "-") member_keys.push_back(k);
    }
    if (member_keys.empty()) continue;
    bool chosen = false;
    if (existing != nullptr) {
      for (const auto& [k, v] : existing->members) {
        if (std::find(member_keys.begin(), member_keys.end(), k) != member_keys.end())
          chosen = true;
      }
    }
    for (const std::string& m : member_keys) {
      if (parent_keys.count(m) != 0) continue;
      auto it = std::find_if(obj->members.begin(), obj->members.end(),
                             [&](const auto& p) { return p.first == m; });
      if (it == obj->members.end()) continue;
      ShorthandValue moved = std::move(it->second);
      obj->members.erase(it);
      if (chosen) continue;
      auto git = std::find_if(obj->members.begin(), obj->members.end(),
                              [&](const auto& p) { return p.first == gk; });
      if (git == obj->members.end()) {
        ShorthandValue nested;
        nested.kind = Kind::kObject;
        obj->members.emplace_back(gk, std::move(nested));
        git = obj->members.end() - 1;
      }
      git->second.members.emplace_back(m, std::move(moved));
    }
  }
}

Error Assigner::Message(const ShorthandValue& value, google::protobuf::Message* msg,
                        const view::MessageView& mv) {
  ShorthandValue obj = value;
  LiftFlatOneofKeys(&obj, mv);
  for (const view::FieldView& fv : mv.fields) {
    std::string key = FieldKey(fv);
    if (key.empty()) continue;
    const ShorthandValue* entry = obj.Find(key);
    if (entry == nullptr) continue;
    if (Error err = Field(*entry, msg, fv)) return lib::errors::Errorf("field %s: %w", key, err);
  }
  return nullptr;
}

Error Assigner::Field(const ShorthandValue& v, google::protobuf::Message* msg,
                      const view::FieldView& fv) {
  if (fv.is_oneof()) return Oneof(v, msg, fv);
  if (fv.field->is_map()) return Map(v, msg, fv);
  if (fv.field->is_repeated()) return List(v, msg, fv);
  return Single(v, msg, fv.field, fv);
}

Error Assigner::Oneof(const ShorthandValue& v, google::protobuf::Message* msg,
                      const view::FieldView& fv) {
  if (v.kind == Kind::kList)
    return lib::errors::Errorf("expected object for struct, got %s", TypeName(v));
  if (v.kind == Kind::kText) {
    return lib::errors::Errorf(
        "expected an object like {key=value,...}, got string %q; note: the shell expands "
        "unquoted {...} \u2014 wrap the whole flag value in single or double quotes",
        v.text);
  }
  if (v.kind == Kind::kBool) return lib::errors::Errorf("expected bool, got %s", "struct");
  int given = 0;
  for (const view::FieldView& m : fv.members) {
    if (!FieldKey(m).empty() && v.Find(FieldKey(m)) != nullptr) ++given;
  }
  if (given > 1)
    return lib::errors::Errorf("oneof %s: only one field allowed (got %d)", fv.proto, given);
  for (const view::FieldView& m : fv.members) {
    std::string key = FieldKey(m);
    if (key.empty()) continue;
    const ShorthandValue* entry = v.Find(key);
    if (entry == nullptr) continue;
    if (Error err = Field(*entry, msg, m)) return lib::errors::Errorf("field %s: %w", key, err);
  }
  return nullptr;
}

Error Assigner::Map(const ShorthandValue& v, google::protobuf::Message* msg,
                    const view::FieldView& fv) {
  if (v.kind != Kind::kObject) {
    return lib::errors::Errorf("expected object for map, got %s", TypeName(v));
  }
  const FieldDescriptor* f = fv.field;
  const FieldDescriptor* key_f = f->message_type()->map_key();
  const FieldDescriptor* val_f = f->message_type()->map_value();
  const Reflection* r = msg->GetReflection();
  view::FieldView key_view;
  key_view.field = key_f;
  view::FieldView val_view = fv;
  val_view.field = val_f;
  for (const auto& [k, item] : v.members) {
    // A fresh entry; an equal key already in the map is replaced.
    std::unique_ptr<google::protobuf::Message> entry(
        r->GetMessageFactory()->GetPrototype(f->message_type())->New());
    ShorthandValue key_value;
    key_value.text = k;
    if (Error err = Scalar(key_value, entry.get(), key_f, key_view)) return err;
    if (Error err = Single(item, entry.get(), val_f, val_view)) return err;
    int n = r->FieldSize(*msg, f);
    bool replaced = false;
    for (int i = 0; i < n && !replaced; ++i) {
      google::protobuf::Message* existing = r->MutableRepeatedMessage(msg, f, i);
      if (SameKey(*existing, *entry, key_f)) {
        existing->CopyFrom(*entry);
        replaced = true;
      }
    }
    if (!replaced) r->AddMessage(msg, f)->CopyFrom(*entry);
  }
  return nullptr;
}

Error Assigner::List(const ShorthandValue& v, google::protobuf::Message* msg,
                     const view::FieldView& fv) {
  const FieldDescriptor* f = fv.field;
  msg->GetReflection()->ClearField(msg, f);
  auto one = [&](const ShorthandValue& item, size_t i) -> Error {
    if (Error err = Single(item, msg, f, fv)) {
      return lib::errors::Errorf("index %d: %w", static_cast<int64_t>(i), err);
    }
    return nullptr;
  };
  if (v.kind != Kind::kList) return one(v, 0);
  for (size_t i = 0; i < v.items.size(); ++i) {
    if (Error err = one(v.items[i], i)) return err;
  }
  return nullptr;
}

Error Assigner::Single(const ShorthandValue& v, google::protobuf::Message* msg,
                       const FieldDescriptor* f, const view::FieldView& fv) {
  const Reflection* r = msg->GetReflection();
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
    const google::protobuf::Descriptor* d = f->message_type();
    bool value_type = view::ValueTypeOf(d) != view::ValueType::kNone;
    if (value_type && (v.kind == Kind::kList || v.kind == Kind::kObject)) {
      // Struct, Value and ListValue read whole trees; other value types
      // read the tree's JSON form and refuse what does not fit.
      return WellKnownOrEnum(view::ToJsonText(ToJson(v)), msg, f, fv);
    }
    if (v.kind == Kind::kObject) {
      google::protobuf::Message* sub =
          f->is_repeated() ? r->AddMessage(msg, f) : r->MutableMessage(msg, f);
      return Message(v, sub, views_.Of(d, fv.variant));
    }
    if (v.kind == Kind::kList) {
      return lib::errors::Errorf("expected object for struct, got %s", TypeName(v));
    }
    if (v.kind == Kind::kText && !value_type) {
      return lib::errors::Errorf(
          "expected an object like {key=value,...}, got string %q; note: the shell expands "
          "unquoted {...} \u2014 wrap the whole flag value in single or double quotes",
          v.text);
    }
    return Scalar(v, msg, f, fv);
  }
  if (f->type() == FieldDescriptor::TYPE_BYTES && v.kind == Kind::kList) {
    std::string bytes;
    for (size_t i = 0; i < v.items.size(); ++i) {
      const ShorthandValue& item = v.items[i];
      if (item.kind != Kind::kText) {
        return lib::errors::Errorf("index %d: expected string or bool for scalar, got %s",
                                   static_cast<int64_t>(i), TypeName(item));
      }
      auto b = lib::gofmt::ParseUint(item.text, 10, 8);
      if (!b.ok()) {
        return lib::errors::Errorf("index %d: invalid unsigned integer: %s",
                                   static_cast<int64_t>(i), *b.error);
      }
      bytes.push_back(static_cast<char>(b.value));
    }
    if (f->is_repeated()) {
      r->AddString(msg, f, bytes);
    } else {
      r->SetString(msg, f, bytes);
    }
    return nullptr;
  }
  if (f->type() == FieldDescriptor::TYPE_BYTES && v.kind == Kind::kText) {
    auto b = view::Base64Decode(v.text);
    if (!b.ok()) return lib::errors::Errorf("decode base64 for []byte: %w", b.error());
    if (f->is_repeated()) {
      r->AddString(msg, f, b.value());
    } else {
      r->SetString(msg, f, b.value());
    }
    return nullptr;
  }
  return Scalar(v, msg, f, fv);
}

Error Assigner::Scalar(const ShorthandValue& v, google::protobuf::Message* msg,
                       const FieldDescriptor* f, const view::FieldView& fv) {
  const Reflection* r = msg->GetReflection();
  if (v.kind == Kind::kList || v.kind == Kind::kObject) {
    return lib::errors::Errorf("expected string or bool for scalar, got %s", TypeName(v));
  }
  bool rep = f->is_repeated();
  FieldDescriptor::CppType type = f->cpp_type();
  if (fv.unit_bytes && type == FieldDescriptor::CPPTYPE_INT64) {
    view::UnitBytes ub;
    std::string json = v.kind == Kind::kBool ? (v.boolean ? "true" : "false") : TextAsJson(v.text);
    if (Error err = ub.UnmarshalJson(json)) {
      return lib::errors::Errorf("unmarshal JSON into %s: %w", "*clitypes.UnitBytes", err);
    }
    rep ? r->AddInt64(msg, f, ub.ToProto()) : r->SetInt64(msg, f, ub.ToProto());
    return nullptr;
  }
  if (v.kind == Kind::kBool) {
    // An unquoted true or false: text for a string target, JSON for value
    // types and enums, a boolean otherwise.
    std::string word = v.boolean ? "true" : "false";
    if (type == FieldDescriptor::CPPTYPE_STRING) {
      rep ? r->AddString(msg, f, word) : r->SetString(msg, f, word);
      return nullptr;
    }
    if (type == FieldDescriptor::CPPTYPE_MESSAGE || type == FieldDescriptor::CPPTYPE_ENUM) {
      return WellKnownOrEnum(word, msg, f, fv);
    }
    if (type != FieldDescriptor::CPPTYPE_BOOL) {
      return lib::errors::Errorf("expected bool, got %s", TargetKind(f));
    }
    rep ? r->AddBool(msg, f, v.boolean) : r->SetBool(msg, f, v.boolean);
    return nullptr;
  }
  const std::string& text = v.text;
  switch (type) {
    case FieldDescriptor::CPPTYPE_BOOL: {
      std::string lower = Lower(text);
      if (lower != "true" && lower != "false")
        return lib::errors::Errorf("invalid bool value: %q", text);
      rep ? r->AddBool(msg, f, lower == "true") : r->SetBool(msg, f, lower == "true");
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_INT64: {
      bool is32 = type == FieldDescriptor::CPPTYPE_INT32;
      auto n = lib::gofmt::ParseInt(text, 10, is32 ? 32 : 64);
      if (!n.ok()) return lib::errors::Errorf("invalid integer: %s", *n.error);
      if (is32) {
        rep ? r->AddInt32(msg, f, static_cast<int32_t>(n.value))
            : r->SetInt32(msg, f, static_cast<int32_t>(n.value));
      } else {
        rep ? r->AddInt64(msg, f, n.value) : r->SetInt64(msg, f, n.value);
      }
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_UINT32:
    case FieldDescriptor::CPPTYPE_UINT64: {
      bool is32 = type == FieldDescriptor::CPPTYPE_UINT32;
      auto n = lib::gofmt::ParseUint(text, 10, is32 ? 32 : 64);
      if (!n.ok()) return lib::errors::Errorf("invalid unsigned integer: %s", *n.error);
      if (is32) {
        rep ? r->AddUInt32(msg, f, static_cast<uint32_t>(n.value))
            : r->SetUInt32(msg, f, static_cast<uint32_t>(n.value));
      } else {
        rep ? r->AddUInt64(msg, f, n.value) : r->SetUInt64(msg, f, n.value);
      }
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_FLOAT:
    case FieldDescriptor::CPPTYPE_DOUBLE: {
      auto d = lib::gofmt::ParseFloat(text, 64);
      if (!d.ok()) return lib::errors::Errorf("invalid float: %s", *d.error);
      if (type == FieldDescriptor::CPPTYPE_FLOAT) {
        rep ? r->AddFloat(msg, f, static_cast<float>(d.value))
            : r->SetFloat(msg, f, static_cast<float>(d.value));
      } else {
        rep ? r->AddDouble(msg, f, d.value) : r->SetDouble(msg, f, d.value);
      }
      return nullptr;
    }
    case FieldDescriptor::CPPTYPE_STRING:
      rep ? r->AddString(msg, f, text) : r->SetString(msg, f, text);
      return nullptr;
    case FieldDescriptor::CPPTYPE_ENUM:
    case FieldDescriptor::CPPTYPE_MESSAGE:
      return WellKnownOrEnum(TextAsJson(text), msg, f, fv);
  }
  return nullptr;
}

Error Assigner::WellKnownOrEnum(const std::string& json, google::protobuf::Message* msg,
                                const FieldDescriptor* f, const view::FieldView& fv) {
  (void)fv;
  const Reflection* r = msg->GetReflection();
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_ENUM) {
    auto n = view::ParseEnumJson(f->enum_type(), json);
    if (!n.ok()) {
      return lib::errors::Errorf("unmarshal JSON into %s: %w", "*" + f->enum_type()->full_name(),
                                 n.error());
    }
    if (!n.value().has_value()) return nullptr;
    f->is_repeated() ? r->AddEnumValue(msg, f, *n.value()) : r->SetEnumValue(msg, f, *n.value());
    return nullptr;
  }
  const google::protobuf::Descriptor* d = f->message_type();
  if (view::ValueTypeOf(d) == view::ValueType::kNone) {
    return lib::errors::Errorf("cannot assign to type %s", "*" + d->full_name());
  }
  std::unique_ptr<google::protobuf::Message> value(r->GetMessageFactory()->GetPrototype(d)->New());
  if (Error err = view::UnmarshalValue(json, value.get())) {
    return lib::errors::Errorf("unmarshal JSON into %s: %w", "*" + d->full_name(), err);
  }
  google::protobuf::Message* dst =
      f->is_repeated() ? r->AddMessage(msg, f) : r->MutableMessage(msg, f);
  dst->CopyFrom(*value);
  return nullptr;
}

}  // namespace

Error AssignShorthandToMessage(const ShorthandValue& value, google::protobuf::Message* msg,
                               const view::MessageView& mv, const view::Views& views) {
  if (value.kind != Kind::kObject) {
    if (value.kind == Kind::kList) {
      return lib::errors::Errorf("expected object for struct, got %s", TypeName(value));
    }
    if (value.kind == Kind::kText) {
      return lib::errors::Errorf(
          "expected an object like {key=value,...}, got string %q; note: the shell expands "
          "unquoted {...} \u2014 wrap the whole flag value in single or double quotes",
          value.text);
    }
    return lib::errors::Errorf("cannot assign to type %s", "*" + mv.descriptor->full_name());
  }
  return Assigner(views).Message(value, msg, mv);
}

Error AssignShorthandToField(const ShorthandValue& value, google::protobuf::Message* msg,
                             const view::FieldView& field, const view::Views& views) {
  return Assigner(views).Field(value, msg, field);
}

}  // namespace tq::flags::shorthand
