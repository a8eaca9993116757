#include "lib/validate/validator.h"

#include <algorithm>
#include <cstdint>

#include "lib/validate/plan.h"
#include "lib/validate/text.h"
#include "lib/validate/unique_checker.h"
#include "schema/pool.h"

namespace tq::lib::validate {

namespace pb = google::protobuf;
using internal::FieldPlan;
using internal::MessagePlan;
using internal::OneofPlan;
using internal::ValueKind;

namespace {

constexpr char kRequired[] = "Field is required";
constexpr char kInvalidEnum[] = "Invalid enum value";
constexpr char kNotUnique[] = "Elements must be unique";
constexpr char kOneOf[] = "One of the options must be selected";
constexpr int64_t kNanosPerSecond = 1'000'000'000;

// One value of a field, read once.
struct Value {
  bool present = true;                  // false only for an unset singular message field
  ValueKind kind = ValueKind::kString;  // for a wrapper: the wrapped kind
  std::string text;
  __int128 integer = 0;  // integers, enums, booleans, duration seconds, timestamp nanos
  double real = 0;
  const pb::Message* message = nullptr;  // for message-typed fields
};

// Reads a scalar of the kind: index < 0 reads a singular field.
void ReadScalar(const pb::Message& m, const pb::FieldDescriptor* f, int index, ValueKind kind,
                Value* v) {
  const pb::Reflection* r = m.GetReflection();
  const bool one = index < 0;
  v->kind = kind;
  switch (f->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_STRING:
      v->text = one ? r->GetString(m, f) : r->GetRepeatedString(m, f, index);
      break;
    case pb::FieldDescriptor::CPPTYPE_BOOL:
      v->integer = one ? r->GetBool(m, f) : r->GetRepeatedBool(m, f, index);
      break;
    case pb::FieldDescriptor::CPPTYPE_INT32:
      v->integer = one ? r->GetInt32(m, f) : r->GetRepeatedInt32(m, f, index);
      break;
    case pb::FieldDescriptor::CPPTYPE_INT64:
      v->integer = one ? r->GetInt64(m, f) : r->GetRepeatedInt64(m, f, index);
      break;
    case pb::FieldDescriptor::CPPTYPE_UINT32:
      v->integer = one ? r->GetUInt32(m, f) : r->GetRepeatedUInt32(m, f, index);
      break;
    case pb::FieldDescriptor::CPPTYPE_UINT64:
      v->integer = one ? r->GetUInt64(m, f) : r->GetRepeatedUInt64(m, f, index);
      break;
    case pb::FieldDescriptor::CPPTYPE_FLOAT:
      v->real = one ? r->GetFloat(m, f) : r->GetRepeatedFloat(m, f, index);
      break;
    case pb::FieldDescriptor::CPPTYPE_DOUBLE:
      v->real = one ? r->GetDouble(m, f) : r->GetRepeatedDouble(m, f, index);
      break;
    case pb::FieldDescriptor::CPPTYPE_ENUM:
      v->integer = one ? r->GetEnumValue(m, f) : r->GetRepeatedEnumValue(m, f, index);
      break;
    case pb::FieldDescriptor::CPPTYPE_MESSAGE:
      break;
  }
}

int64_t Int64Field(const pb::Message& m, int number) {
  const pb::FieldDescriptor* f = m.GetDescriptor()->FindFieldByNumber(number);
  return f->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64 ? m.GetReflection()->GetInt64(m, f)
                                                             : m.GetReflection()->GetInt32(m, f);
}

// Reads value `index` (< 0: the singular value) of field f of m. A map value
// is read from its entry message as a singular field that is always present.
Value Read(const pb::Message& m, const pb::FieldDescriptor* f, int index, const FieldPlan& p,
           bool always_present) {
  Value v;
  v.kind = p.kind;
  if (p.kind == ValueKind::kMessage || p.kind == ValueKind::kDuration ||
      p.kind == ValueKind::kTimestamp || p.kind == ValueKind::kWrapper) {
    const pb::Reflection* r = m.GetReflection();
    v.present = always_present || index >= 0 || r->HasField(m, f);
    v.message = index < 0 ? &r->GetMessage(m, f) : &r->GetRepeatedMessage(m, f, index);
    const pb::Message& sub = *v.message;
    if (p.kind == ValueKind::kDuration) {
      v.integer = Int64Field(sub, 1);
    } else if (p.kind == ValueKind::kTimestamp) {
      // Seconds and nanos as one exact count: nanos outside [0, 1e9) carry over.
      v.integer = static_cast<__int128>(Int64Field(sub, 1)) * kNanosPerSecond + Int64Field(sub, 2);
    } else if (p.kind == ValueKind::kWrapper) {
      ReadScalar(sub, sub.GetDescriptor()->FindFieldByNumber(1), -1, p.inner, &v);
    }
    return v;
  }
  ReadScalar(m, f, index, p.kind, &v);
  return v;
}

bool IsMessageKind(ValueKind k) {
  return k == ValueKind::kMessage || k == ValueKind::kDuration || k == ValueKind::kTimestamp ||
         k == ValueKind::kWrapper;
}

class Walker {
 public:
  explicit Walker(Violations* violations) : v_(violations) {}

  void Message(const pb::Message& m, const MaskedField& node) {
    const MessagePlan& plan = internal::PlanFor(m.GetDescriptor());
    if (!plan.error.empty()) {
      v_->AddInternalError("validation rules of " + m.GetDescriptor()->full_name() + ": " +
                           plan.error);
      return;
    }
    for (const FieldPlan& fp : plan.fields) {
      std::optional<MaskedField> field = node.Field(fp.field->name());
      if (field) Field(m, fp, *field);
    }
    for (const OneofPlan& op : plan.oneofs) {
      std::optional<MaskedField> oneof = node.OneOf(op.oneof->name(), op.members);
      if (!oneof) continue;
      const pb::FieldDescriptor* set = m.GetReflection()->GetOneofFieldDescriptor(m, op.oneof);
      std::optional<MaskedField> member;
      if (set != nullptr) member = node.Field(set->name());
      if (!member) {
        if (op.exactly_one) v_->Add(*oneof, kOneOf);
        continue;
      }
      Field(m, op.member_plans[static_cast<size_t>(set->index_in_oneof())], *member);
    }
  }

 private:
  void Field(const pb::Message& m, const FieldPlan& p, const MaskedField& node) {
    if (p.field->is_map()) {
      Map(m, p, node);
    } else if (p.field->is_repeated()) {
      List(m, p, node);
    } else {
      Check(p, Read(m, p.field, -1, p, false), node);
    }
  }

  void List(const pb::Message& m, const FieldPlan& p, const MaskedField& node) {
    const int n = m.GetReflection()->FieldSize(m, p.field);
    if (p.size && !p.size->Holds(static_cast<__int128>(n))) v_->Add(node, p.size->message());
    UniqueChecker unique;
    for (int i = 0; i < n; ++i) {
      const Value value = Read(m, p.field, i, p, true);
      Check(p, value, node.Index(i));
      if (p.unique) AddUnique(value, &unique);
    }
    if (p.unique && !unique.unique()) v_->Add(node, kNotUnique);
  }

  // Entries go in key order: the map's own order is not fixed.
  void Map(const pb::Message& m, const FieldPlan& p, const MaskedField& node) {
    const pb::Reflection* r = m.GetReflection();
    const int n = r->FieldSize(m, p.field);
    if (p.size && !p.size->Holds(static_cast<__int128>(n))) v_->Add(node, p.size->message());
    struct Entry {
      std::string text;
      __int128 number = 0;
      const pb::Message* message = nullptr;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(n));
    const bool text_key = p.key_field->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING;
    for (int i = 0; i < n; ++i) {
      Entry e;
      e.message = &r->GetRepeatedMessage(m, p.field, i);
      Value key;
      ReadScalar(*e.message, p.key_field, -1, ValueKind::kString, &key);
      if (text_key) {
        e.text = std::move(key.text);
      } else {
        e.number = key.integer;
        switch (p.key_field->cpp_type()) {
          case pb::FieldDescriptor::CPPTYPE_BOOL:
            e.text = key.integer != 0 ? "true" : "false";
            break;
          case pb::FieldDescriptor::CPPTYPE_UINT64:
            e.text = std::to_string(static_cast<uint64_t>(key.integer));
            break;
          default:
            e.text = std::to_string(static_cast<int64_t>(key.integer));
            break;
        }
      }
      entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      return text_key ? a.text < b.text : a.number < b.number;
    });
    for (const Entry& e : entries) {
      if (p.key_value || p.key_length || p.key_pattern) {
        const MaskedField key_node = node.Key(e.text);
        if (p.key_value && !p.key_value->Holds(e.number)) v_->Add(key_node, p.key_value->message());
        if (p.key_length && !p.key_length->Holds(static_cast<__int128>(CountCodePoints(e.text)))) {
          v_->Add(key_node, p.key_length->message());
        }
        if (p.key_pattern && !RE2::PartialMatch(e.text, *p.key_pattern->re)) {
          v_->Add(key_node, "Field does not match the pattern /" + p.key_pattern->text + "/");
        }
      }
      // Values are checked at the map's own node, under its mask.
      Check(p, Read(*e.message, p.value_field, -1, p, true), node);
    }
  }

  // The checks of one value, in their fixed order.
  void Check(const FieldPlan& p, const Value& v, const MaskedField& node) {
    const internal::ValueChecks& c = p.checks;
    if (c.required) {
      bool missing = false;
      if (IsMessageKind(p.kind)) {
        missing = !v.present;
      } else if (v.kind == ValueKind::kString || v.kind == ValueKind::kBytes) {
        missing = v.text.empty();
      } else if (v.kind == ValueKind::kFloat) {
        missing = v.real == 0;
      } else {
        missing = v.integer == 0;
      }
      if (missing) v_->Add(node, kRequired);
    }
    if (c.enum_check != nullptr &&
        (v.integer < INT32_MIN || v.integer > INT32_MAX ||
         c.enum_check->FindValueByNumber(static_cast<int>(v.integer)) == nullptr)) {
      v_->Add(node, kInvalidEnum);
    }
    if (!v.present) {
      // An unset message: only its size in bytes (zero) is left to check.
      if (c.bytes && !c.bytes->Holds(static_cast<__int128>(0))) v_->Add(node, c.bytes->message());
      return;
    }
    if (c.value) {
      const bool holds =
          v.kind == ValueKind::kFloat ? c.value->Holds(v.real) : c.value->Holds(v.integer);
      if (!holds) v_->Add(node, c.value->message());
    }
    if (c.length) {
      const size_t n = v.kind == ValueKind::kString ? CountCodePoints(v.text) : v.text.size();
      if (!c.length->Holds(static_cast<__int128>(n))) v_->Add(node, c.length->message());
    }
    if (c.bytes) {
      const size_t n = IsMessageKind(p.kind) ? v.message->ByteSizeLong() : v.text.size();
      if (!c.bytes->Holds(static_cast<__int128>(n))) v_->Add(node, c.bytes->message());
    }
    if (c.pattern && !RE2::PartialMatch(v.text, *c.pattern->re)) {
      v_->Add(node, "Field does not match the pattern /" + c.pattern->text + "/");
    }
    if (c.nested != nullptr) Message(*v.message, node);
  }

  static void AddUnique(const Value& v, UniqueChecker* u) {
    if (v.message != nullptr) {  // messages, Duration, Timestamp and wrappers alike
      u->AddMessage(*v.message);
      return;
    }
    switch (v.kind) {
      case ValueKind::kString:
      case ValueKind::kBytes:
        u->AddText(v.text);
        break;
      case ValueKind::kFloat:
        u->AddFloat(v.real);
        break;
      case ValueKind::kBool:
        u->AddBool(v.integer != 0);
        break;
      case ValueKind::kUint:
        u->AddUint(static_cast<uint64_t>(v.integer));
        break;
      default:
        u->AddInt(static_cast<int64_t>(v.integer));
        break;
    }
  }

  Violations* v_;
};

}  // namespace

void Validate(const pb::Message& message, const MaskedField& node, Violations* violations) {
  Walker(violations).Message(message, node);
}

Violations ValidateRequest(const pb::Message& request) {
  Violations violations;
  std::unique_ptr<Mask> mask = GetMask(request);
  Validate(request, MaskedField::Root(mask.get()), &violations);
  return violations;
}

Violations ValidateRequest(const pb::MessageLite& request) {
  if (const auto* full = dynamic_cast<const pb::Message*>(&request)) return ValidateRequest(*full);
  const pb::Descriptor* type = schema::FindMessage(request.GetTypeName());
  if (type == nullptr || !internal::HasRules(type)) return Violations();
  std::unique_ptr<pb::Message> dynamic = schema::ToDynamic(request);
  if (dynamic == nullptr) {
    Violations violations;
    violations.AddInternalError("validate " + request.GetTypeName() +
                                ": the message does not read back as its schema type");
    return violations;
  }
  return ValidateRequest(*dynamic);
}

bool HasRules(const pb::Descriptor* type) { return internal::HasRules(type); }

std::string RuleError(const pb::Descriptor* type) { return internal::PlanFor(type).error; }

}  // namespace tq::lib::validate
