#include "view/json_reader.h"

#include <google/protobuf/descriptor.pb.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "lib/gofmt/number.h"
#include "lib/gofmt/strconv.h"
#include "view/enum_string.h"
#include "view/unit_bytes.h"
#include "view/value_types.h"

namespace tq::view {
namespace {

namespace pb = google::protobuf;
namespace errors = lib::errors;
namespace gofmt = lib::gofmt;
using FD = pb::FieldDescriptor;
using Kind = JsonValue::Kind;

std::string TypeErrorText(const std::string& value, const std::string& st, const std::string& field,
                          const std::string& type) {
  if (st.empty() && field.empty()) {
    return "json: cannot unmarshal " + value + " into Go value of type " + type;
  }
  return "json: cannot unmarshal " + value + " into Go struct field " + st + "." + field +
         " of type " + type;
}

std::string ScalarGoType(const FD* fd) {
  switch (fd->cpp_type()) {
    case FD::CPPTYPE_INT32:
      return "int32";
    case FD::CPPTYPE_INT64:
      return "int64";
    case FD::CPPTYPE_UINT32:
      return "uint32";
    case FD::CPPTYPE_UINT64:
      return "uint64";
    case FD::CPPTYPE_FLOAT:
      return "float32";
    case FD::CPPTYPE_DOUBLE:
      return "float64";
    case FD::CPPTYPE_BOOL:
      return "bool";
    case FD::CPPTYPE_STRING:
      return fd->type() == FD::TYPE_BYTES ? "[]uint8" : "string";
    case FD::CPPTYPE_ENUM:
      return "*clitypes.EnumString";
    case FD::CPPTYPE_MESSAGE:
      break;
  }
  return "";
}

class Reader {
 public:
  Reader(const Views& views, ReadMode mode, std::string struct_name)
      : views_(views), strict_(mode == ReadMode::kStrict), struct_(std::move(struct_name)) {}

  const errors::Error& saved() const { return saved_; }

  // The Go type name of a field's value (singular form when `element`).
  std::string GoType(const FD* fd, const std::string& variant, bool element) const {
    if (!element && fd->is_map()) {
      return "map[" + ScalarGoType(fd->message_type()->map_key()) + "]" +
             GoType(fd->message_type()->map_value(), variant, true);
    }
    if (!element && fd->is_repeated()) return "[]" + GoType(fd, variant, true);
    if (fd->message_type() == nullptr) return ScalarGoType(fd);
    ValueType t = ValueTypeOf(fd->message_type());
    if (t != ValueType::kNone) return "*clitypes." + std::string(ValueTypeName(t));
    std::string name = views_.Of(fd->message_type(), variant).mirror_name;
    return element && (fd->is_repeated() || fd->containing_type()->options().map_entry())
               ? "*" + name
               : name;
  }

  void Save(errors::Error err) {
    if (!saved_) saved_ = std::move(err);
  }

  void TypeError(const JsonValue& v, std::string value_desc, std::string type) {
    std::string field;
    for (const std::string& p : path_) field += (field.empty() ? "" : ".") + p;
    Save(errors::Make<JsonTypeError>(std::move(value_desc), struct_, field, std::move(type),
                                     v.begin));
  }

  errors::Error Object(const JsonValue& obj, pb::Message* msg, const MessageView& view) {
    for (const auto& [key, value] : obj.members) {
      const FieldView* f = view.FindJson(key);
      if (f == nullptr) {
        if (strict_) Save(errors::Errorf("json: unknown field %q", key));
        continue;
      }
      std::string saved_struct = struct_;
      struct_ = view.mirror_name;
      path_.push_back(key);
      errors::Error err = f->is_oneof() ? Oneof(value, msg, view, *f) : Field(value, msg, *f);
      path_.pop_back();
      struct_ = std::move(saved_struct);
      if (err) return err;
    }
    return nullptr;
  }

  errors::Error Field(const JsonValue& v, pb::Message* msg, const FieldView& f) {
    const FD* fd = f.field;
    const pb::Reflection* r = msg->GetReflection();
    if (v.is_null()) {
      if (fd->is_repeated() || fd->message_type() != nullptr || fd->enum_type() != nullptr ||
          fd->type() == FD::TYPE_BYTES || fd->has_presence() || f.unit_bytes) {
        r->ClearField(msg, fd);
      }
      return nullptr;
    }
    if (fd->is_map()) {
      if (v.kind != Kind::kObject) {
        TypeError(v, std::string(KindWord(v)), GoType(fd, f.variant, false));
        return nullptr;
      }
      return Map(v, msg, f);
    }
    if (fd->is_repeated()) {
      if (v.kind != Kind::kArray) {
        TypeError(v, std::string(KindWord(v)), GoType(fd, f.variant, false));
        return nullptr;
      }
      r->ClearField(msg, fd);
      for (const JsonValue& item : v.items) {
        if (auto err = Put(item, msg, fd, f, true)) return err;
      }
      return nullptr;
    }
    return Put(v, msg, fd, f, false);
  }

 private:
  errors::Error Map(const JsonValue& v, pb::Message* msg, const FieldView& f) {
    const pb::Reflection* r = msg->GetReflection();
    const FD* key_fd = f.field->message_type()->map_key();
    const FD* value_fd = f.field->message_type()->map_value();
    for (const auto& [key, value] : v.members) {
      // Find the entry with this key, or add one.
      pb::Message* target = nullptr;
      pb::Message* added = r->AddMessage(msg, f.field);
      const pb::Reflection* er = added->GetReflection();
      bool key_ok = true;
      switch (key_fd->cpp_type()) {
        case FD::CPPTYPE_STRING:
          er->SetString(added, key_fd, key);
          break;
        case FD::CPPTYPE_BOOL:
          if (key == "true" || key == "false") {
            er->SetBool(added, key_fd, key == "true");
          } else {
            key_ok = false;
          }
          break;
        case FD::CPPTYPE_INT32:
        case FD::CPPTYPE_INT64: {
          auto n = gofmt::ParseInt(key, 10, key_fd->cpp_type() == FD::CPPTYPE_INT32 ? 32 : 64);
          key_ok = n.ok();
          if (key_ok && key_fd->cpp_type() == FD::CPPTYPE_INT32) {
            er->SetInt32(added, key_fd, static_cast<int32_t>(n.value));
          } else if (key_ok) {
            er->SetInt64(added, key_fd, n.value);
          }
          break;
        }
        default: {
          auto n = gofmt::ParseUint(key, 10, key_fd->cpp_type() == FD::CPPTYPE_UINT32 ? 32 : 64);
          key_ok = n.ok();
          if (key_ok && key_fd->cpp_type() == FD::CPPTYPE_UINT32) {
            er->SetUInt32(added, key_fd, static_cast<uint32_t>(n.value));
          } else if (key_ok) {
            er->SetUInt64(added, key_fd, n.value);
          }
          break;
        }
      }
      if (!key_ok) {
        r->RemoveLast(msg, f.field);
        TypeError(value, "number " + key, ScalarGoType(key_fd));
        continue;
      }
      // An earlier entry with the same key gives way to this one.
      int n = r->FieldSize(*msg, f.field);
      for (int i = 0; i + 1 < n; ++i) {
        const pb::Message& e = r->GetRepeatedMessage(*msg, f.field, i);
        if (SameKey(e, *added, key_fd)) {
          r->SwapElements(msg, f.field, i, n - 1);
          r->RemoveLast(msg, f.field);
          target = r->MutableRepeatedMessage(msg, f.field, i);
          target->GetReflection()->ClearField(target, value_fd);
          break;
        }
      }
      if (target == nullptr) target = added;
      FieldView value_view = f;
      value_view.field = value_fd;
      if (value.is_null()) {
        // A null value keeps the key with an empty value.
        continue;
      }
      if (auto err = Put(value, target, value_fd, value_view, false)) return err;
    }
    return nullptr;
  }

  static bool SameKey(const pb::Message& a, const pb::Message& b, const FD* fd) {
    const pb::Reflection* r = a.GetReflection();
    switch (fd->cpp_type()) {
      case FD::CPPTYPE_STRING:
        return r->GetString(a, fd) == r->GetString(b, fd);
      case FD::CPPTYPE_BOOL:
        return r->GetBool(a, fd) == r->GetBool(b, fd);
      case FD::CPPTYPE_INT32:
        return r->GetInt32(a, fd) == r->GetInt32(b, fd);
      case FD::CPPTYPE_INT64:
        return r->GetInt64(a, fd) == r->GetInt64(b, fd);
      case FD::CPPTYPE_UINT32:
        return r->GetUInt32(a, fd) == r->GetUInt32(b, fd);
      case FD::CPPTYPE_UINT64:
        return r->GetUInt64(a, fd) == r->GetUInt64(b, fd);
      default:
        return false;
    }
  }

  // Sets (or, with `add`, appends) one value of `fd`.
  errors::Error Put(const JsonValue& v, pb::Message* msg, const FD* fd, const FieldView& f,
                    bool add) {
    const pb::Reflection* r = msg->GetReflection();
    if (fd->enum_type() != nullptr) {
      auto n = ParseEnumJson(fd->enum_type(), ToJsonText(v));
      if (!n.ok()) return n.error();
      if (add) {
        r->AddEnumValue(msg, fd, n->value_or(0));
      } else if (n->has_value()) {
        r->SetEnumValue(msg, fd, **n);
      } else {
        r->ClearField(msg, fd);
      }
      return nullptr;
    }
    if (fd->message_type() != nullptr) {
      if (ValueTypeOf(fd->message_type()) != ValueType::kNone) {
        if (v.is_null()) {
          if (add) r->AddMessage(msg, fd);
          if (!add) r->ClearField(msg, fd);
          return nullptr;
        }
        pb::Message* target = add ? r->AddMessage(msg, fd) : nullptr;
        std::unique_ptr<pb::Message> fresh((add ? target : r->MutableMessage(msg, fd))->New());
        if (auto err = UnmarshalValue(ToJsonText(v), fresh.get())) {
          if (add) r->RemoveLast(msg, fd);
          return err;
        }
        (add ? target : r->MutableMessage(msg, fd))->CopyFrom(*fresh);
        return nullptr;
      }
      if (v.is_null()) {
        if (add) r->AddMessage(msg, fd);
        if (!add) r->ClearField(msg, fd);
        return nullptr;
      }
      if (v.kind != Kind::kObject) {
        if (add) r->AddMessage(msg, fd);
        TypeError(v, std::string(KindWord(v)), GoType(fd, f.variant, true));
        return nullptr;
      }
      pb::Message* target = add ? r->AddMessage(msg, fd) : r->MutableMessage(msg, fd);
      return Object(v, target, views_.Of(fd->message_type(), f.variant));
    }
    return Scalar(v, msg, fd, f, add);
  }

  errors::Error Scalar(const JsonValue& in, pb::Message* msg, const FD* fd, const FieldView& f,
                       bool add) {
    const pb::Reflection* r = msg->GetReflection();
    if (f.unit_bytes && !add && fd->cpp_type() == FD::CPPTYPE_INT64) {
      UnitBytes size;
      if (auto err = size.UnmarshalJson(ToJsonText(in))) return err;
      r->SetInt64(msg, fd, size.ToProto());
      return nullptr;
    }
    JsonValue quoted_inner;
    const JsonValue* v = &in;
    std::string go_type = ScalarGoType(fd);
    if (f.json_string && !add && fd->type() != FD::TYPE_BYTES) {
      if (in.kind != Kind::kString) {
        if (!in.is_null()) {
          Save(errors::Errorf(
              "json: invalid use of ,string struct tag, trying to unmarshal unquoted value into %s",
              go_type));
        }
        return nullptr;
      }
      auto inner = ParseJson(in.text);
      bool kind_ok =
          inner.ok() && (fd->cpp_type() == FD::CPPTYPE_STRING
                             ? inner->kind == Kind::kString
                             : (fd->cpp_type() == FD::CPPTYPE_BOOL ? inner->kind == Kind::kBool
                                                                   : inner->kind == Kind::kNumber));
      if (!kind_ok) {
        Save(errors::Errorf(
            "json: invalid use of ,string struct tag, trying to unmarshal %q into %s", in.text,
            go_type));
        return nullptr;
      }
      quoted_inner = std::move(inner).value();
      quoted_inner.begin = in.begin;
      v = &quoted_inner;
    }
    if (v->is_null()) {
      AddZero(msg, fd, add);
      return nullptr;
    }
    std::string desc;
    bool ok = true;
    switch (fd->cpp_type()) {
      case FD::CPPTYPE_INT32:
      case FD::CPPTYPE_INT64: {
        int64_t n = 0;
        bool is32 = fd->cpp_type() == FD::CPPTYPE_INT32;
        ok = JsonToInt(*v, is32 ? 32 : 64, &n, &desc);
        if (ok && is32) add ? r->AddInt32(msg, fd, int32_t(n)) : r->SetInt32(msg, fd, int32_t(n));
        if (ok && !is32) add ? r->AddInt64(msg, fd, n) : r->SetInt64(msg, fd, n);
        break;
      }
      case FD::CPPTYPE_UINT32:
      case FD::CPPTYPE_UINT64: {
        uint64_t n = 0;
        bool is32 = fd->cpp_type() == FD::CPPTYPE_UINT32;
        ok = JsonToUint(*v, is32 ? 32 : 64, &n, &desc);
        if (ok && is32) {
          add ? r->AddUInt32(msg, fd, uint32_t(n)) : r->SetUInt32(msg, fd, uint32_t(n));
        }
        if (ok && !is32) add ? r->AddUInt64(msg, fd, n) : r->SetUInt64(msg, fd, n);
        break;
      }
      case FD::CPPTYPE_FLOAT:
      case FD::CPPTYPE_DOUBLE: {
        double d = 0;
        bool is32 = fd->cpp_type() == FD::CPPTYPE_FLOAT;
        ok = JsonToFloat(*v, is32 ? 32 : 64, &d, &desc);
        if (ok && is32) add ? r->AddFloat(msg, fd, float(d)) : r->SetFloat(msg, fd, float(d));
        if (ok && !is32) add ? r->AddDouble(msg, fd, d) : r->SetDouble(msg, fd, d);
        break;
      }
      case FD::CPPTYPE_BOOL:
        ok = v->kind == Kind::kBool;
        if (ok) add ? r->AddBool(msg, fd, v->boolean) : r->SetBool(msg, fd, v->boolean);
        break;
      case FD::CPPTYPE_STRING: {
        ok = v->kind == Kind::kString;
        if (!ok) break;
        if (fd->type() == FD::TYPE_BYTES) {
          auto bytes = Base64Decode(v->text);
          if (!bytes.ok()) {
            Save(bytes.error());
            AddZero(msg, fd, add);
            return nullptr;
          }
          add ? r->AddString(msg, fd, *bytes) : r->SetString(msg, fd, *bytes);
        } else {
          add ? r->AddString(msg, fd, v->text) : r->SetString(msg, fd, v->text);
        }
        break;
      }
      default:
        break;
    }
    if (!ok) {
      if (desc.empty()) desc = std::string(KindWord(*v));
      AddZero(msg, fd, add);
      TypeError(*v, desc, go_type);
    }
    return nullptr;
  }

  // A list element that failed or was null stays at the zero value.
  static void AddZero(pb::Message* msg, const FD* fd, bool add) {
    if (!add) return;
    const pb::Reflection* r = msg->GetReflection();
    switch (fd->cpp_type()) {
      case FD::CPPTYPE_INT32:
        r->AddInt32(msg, fd, 0);
        break;
      case FD::CPPTYPE_INT64:
        r->AddInt64(msg, fd, 0);
        break;
      case FD::CPPTYPE_UINT32:
        r->AddUInt32(msg, fd, 0);
        break;
      case FD::CPPTYPE_UINT64:
        r->AddUInt64(msg, fd, 0);
        break;
      case FD::CPPTYPE_FLOAT:
        r->AddFloat(msg, fd, 0);
        break;
      case FD::CPPTYPE_DOUBLE:
        r->AddDouble(msg, fd, 0);
        break;
      case FD::CPPTYPE_BOOL:
        r->AddBool(msg, fd, false);
        break;
      case FD::CPPTYPE_STRING:
        r->AddString(msg, fd, "");
        break;
      default:
        break;
    }
  }

  errors::Error Oneof(const JsonValue& v, pb::Message* msg, const MessageView& view,
                      const FieldView& g) {
    const pb::Reflection* r = msg->GetReflection();
    std::string type = view.OneofTypeName(g);
    if (v.is_null()) {
      r->ClearOneof(msg, g.oneof);
      return nullptr;
    }
    // The group is read on its own, as a fresh record named _Alias whose
    // unknown keys are ignored.
    Reader inner(views_, ReadMode::kLenient, "_Alias");
    if (v.kind != Kind::kObject) {
      return errors::Errorf("unmarshalling oneof %s: %w", type,
                            errors::New(TypeErrorText(std::string(KindWord(v)), "", "", "_Alias")));
    }
    std::unique_ptr<pb::Message> scratch(msg->New());
    std::map<const FieldView*, const JsonValue*> given;
    for (const auto& [key, value] : v.members) {
      const FieldView* m = nullptr;
      for (const FieldView& member : g.members) {
        if (!member.json.empty() && member.json == key) m = &member;
      }
      if (m == nullptr) continue;
      inner.struct_ = "_Alias";
      inner.path_ = {key};
      scratch->Clear();
      if (auto err = inner.Field(value, scratch.get(), *m)) {
        return errors::Errorf("unmarshalling oneof %s: %w", type, err);
      }
      if (value.is_null()) {
        given.erase(m);
      } else {
        given[m] = &value;
      }
    }
    if (inner.saved()) return errors::Errorf("unmarshalling oneof %s: %w", type, inner.saved());
    if (given.size() > 1) {
      return errors::Errorf("oneof %s: only one field allowed (got %d)", type, given.size());
    }
    r->ClearOneof(msg, g.oneof);
    if (given.empty()) return nullptr;
    Reader again(views_, ReadMode::kLenient, "_Alias");
    return again.Field(*given.begin()->second, msg, *given.begin()->first);
  }

  const Views& views_;
  bool strict_;
  std::string struct_;
  std::vector<std::string> path_;
  errors::Error saved_;
};

// ---- lenient normalisation ----

bool IsScalarTarget(const FieldView& f) {
  const FD* fd = f.field;
  if (fd == nullptr || fd->is_repeated()) return false;
  switch (fd->cpp_type()) {
    case FD::CPPTYPE_INT32:
    case FD::CPPTYPE_INT64:
    case FD::CPPTYPE_UINT32:
    case FD::CPPTYPE_UINT64:
    case FD::CPPTYPE_FLOAT:
    case FD::CPPTYPE_DOUBLE:
    case FD::CPPTYPE_BOOL:
      return true;
    default:
      return false;
  }
}

// A quoted number or boolean for a scalar field becomes the plain value.
bool CoerceQuoted(JsonValue* v, const FieldView& f) {
  if (v->kind != Kind::kString || !IsScalarTarget(f)) return false;
  const FD* fd = f.field;
  switch (fd->cpp_type()) {
    case FD::CPPTYPE_BOOL: {
      auto b = gofmt::ParseBool(v->text);
      if (!b.ok()) return false;
      v->kind = Kind::kBool;
      v->boolean = b.value;
      v->text.clear();
      return true;
    }
    case FD::CPPTYPE_FLOAT:
    case FD::CPPTYPE_DOUBLE: {
      auto d = gofmt::ParseFloat(v->text, 64);
      if (!d.ok() || std::isnan(d.value) || std::isinf(d.value)) return false;
      v->kind = Kind::kNumber;
      v->text = gofmt::FormatFloat(d.value, 'g', -1, 64);
      return true;
    }
    case FD::CPPTYPE_UINT32:
    case FD::CPPTYPE_UINT64: {
      auto n = gofmt::ParseUint(v->text, 10, 64);
      if (!n.ok()) return false;
      v->kind = Kind::kNumber;
      v->text = std::to_string(n.value);
      return true;
    }
    default: {
      auto n = gofmt::ParseInt(v->text, 10, 64);
      if (!n.ok()) return false;
      v->kind = Kind::kNumber;
      v->text = std::to_string(n.value);
      return true;
    }
  }
}

// Scalars of a json_string field become text.
void Stringify(JsonValue* v, const FieldView& f) {
  switch (v->kind) {
    case Kind::kBool:
      v->text = v->boolean ? "true" : "false";
      break;
    case Kind::kNumber: {
      const std::string& lit = v->text;
      if (lit.find_first_of(".eE") == std::string::npos) break;  // an integer stays as written
      double d = std::strtod(lit.c_str(), nullptr);
      bool is32 = f.field != nullptr && f.field->cpp_type() == FD::CPPTYPE_FLOAT;
      if (std::trunc(d) == d && std::fabs(d) < 9.2e18) {
        v->text = std::to_string(static_cast<int64_t>(d));
      } else {
        v->text = gofmt::FormatFloat(d, 'f', -1, is32 ? 32 : 64);
      }
      break;
    }
    default:
      return;  // null and text stay
  }
  v->kind = Kind::kString;
}

void NormalizeValue(JsonValue* v, const FieldView& f, const Views& views, bool element);

void NormalizeMessage(JsonValue* obj, const MessageView& view, const Views& views) {
  // Flat oneof members move into their group.
  for (const FieldView& g : view.fields) {
    if (!g.is_oneof() || g.json.empty()) continue;
    JsonValue* nested = obj->Find(g.json);
    if (nested != nullptr && nested->kind != Kind::kObject) nested = nullptr;
    bool named = false;
    if (nested != nullptr) {
      for (const FieldView& m : g.members) {
        if (!m.json.empty() && nested->Find(m.json) != nullptr) named = true;
      }
    }
    for (const FieldView& m : g.members) {
      if (m.json.empty()) continue;
      for (size_t i = 0; i < obj->members.size();) {
        if (obj->members[i].first != m.json) {
          ++i;
          continue;
        }
        JsonValue value = std::move(obj->members[i].second);
        obj->members.erase(obj->members.begin() + i);
        if (named) continue;
        // The erase moved the members, the group among them: find it again.
        nested = obj->Find(g.json);
        if (nested == nullptr || nested->kind != Kind::kObject) {
          for (auto it = obj->members.begin(); it != obj->members.end();) {
            it = it->first == g.json ? obj->members.erase(it) : it + 1;
          }
          JsonValue group;
          group.kind = Kind::kObject;
          obj->members.emplace_back(g.json, std::move(group));
          nested = &obj->members.back().second;
        }
        nested->members.emplace_back(m.json, std::move(value));
      }
    }
  }
  for (auto& [key, value] : obj->members) {
    const FieldView* f = view.FindJson(key);
    if (f == nullptr) continue;
    if (f->is_oneof()) {
      if (value.kind != Kind::kObject) continue;
      for (auto& [mkey, mvalue] : value.members) {
        for (const FieldView& m : f->members) {
          if (m.json.empty() || m.json != mkey) continue;
          if (m.json_string && !mvalue.is_null() && mvalue.kind != Kind::kArray &&
              mvalue.kind != Kind::kObject) {
            Stringify(&mvalue, m);
          } else if (!CoerceQuoted(&mvalue, m)) {
            NormalizeValue(&mvalue, m, views, false);
          }
        }
      }
      continue;
    }
    if (f->json_string && value.kind != Kind::kArray && value.kind != Kind::kObject) {
      Stringify(&value, *f);
    } else if (!CoerceQuoted(&value, *f)) {
      NormalizeValue(&value, *f, views, false);
    }
  }
}

void NormalizeValue(JsonValue* v, const FieldView& f, const Views& views, bool element) {
  const FD* fd = f.field;
  if (v->is_null() || fd == nullptr) return;
  if (!element && fd->is_map()) {
    if (v->kind != Kind::kObject) return;
    FieldView value_view = f;
    value_view.field = fd->message_type()->map_value();
    for (auto& [key, item] : v->members) NormalizeValue(&item, value_view, views, true);
    return;
  }
  if (!element && fd->is_repeated()) {
    if (v->kind != Kind::kArray) return;
    for (JsonValue& item : v->items) NormalizeValue(&item, f, views, true);
    return;
  }
  if (fd->message_type() == nullptr || ValueTypeOf(fd->message_type()) != ValueType::kNone) return;
  if (v->kind != Kind::kObject) return;
  NormalizeMessage(v, views.Of(fd->message_type(), f.variant), views);
}

}  // namespace

JsonTypeError::JsonTypeError(std::string value, std::string struct_name, std::string field,
                             std::string type, size_t offset)
    : Node(TypeErrorText(value, struct_name, field, type)),
      value_(std::move(value)),
      struct_(std::move(struct_name)),
      field_(std::move(field)),
      type_(std::move(type)),
      offset_(offset) {}

errors::Error ReadJson(const JsonValue& doc, pb::Message* msg, const MessageView& view,
                       const Views& views, ReadMode mode) {
  if (view.descriptor != msg->GetDescriptor()) {
    return errors::Errorf("internal: view of %s used for %s", view.descriptor->full_name(),
                          msg->GetDescriptor()->full_name());
  }
  if (doc.is_null()) return nullptr;
  Reader reader(views, mode, "");
  if (doc.kind != Kind::kObject) {
    return errors::Make<JsonTypeError>(std::string(KindWord(doc)), "", "", view.mirror_name,
                                       doc.begin);
  }
  if (auto err = reader.Object(doc, msg, view)) return err;
  return reader.saved();
}

errors::Error ReadJson(std::string_view json, pb::Message* msg, const MessageView& view,
                       const Views& views, ReadMode mode) {
  auto doc = ParseJson(json);
  if (!doc.ok()) return doc.error();
  return ReadJson(*doc, msg, view, views, mode);
}

void NormalizeRequestData(JsonValue* doc, const MessageView& view, const Views& views) {
  if (doc->kind == Kind::kObject) NormalizeMessage(doc, view, views);
}

}  // namespace tq::view
