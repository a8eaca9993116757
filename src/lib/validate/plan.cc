#include "lib/validate/plan.h"

#include <mutex>
#include <unordered_map>

#include "tarvon/rozuz/priv/validation.pb.h"
#include "tarvon/rozuz/validation.pb.h"

namespace tq::lib::validate::internal {

namespace pb = google::protobuf;
namespace pub = tarvon::rozuz;
namespace priv = tarvon::rozuz::priv;

namespace {

// The options of one field, public and private alike (the private ones are
// the same options numbered 1000 lower).
struct FieldRules {
  bool required = false;
  bool unique = false;
  std::optional<std::string> pattern, value, size, length, bytes;
  std::string key_value, key_pattern, key_length;

  bool Any() const {
    return required || unique || pattern || value || size || length || bytes ||
           !key_value.empty() || !key_pattern.empty() || !key_length.empty();
  }
};

template <typename Pub, typename Priv>
std::optional<std::string> Text(const pb::FieldOptions& o, const Pub& pub_ext,
                                const Priv& priv_ext) {
  if (o.HasExtension(pub_ext)) return o.GetExtension(pub_ext);
  if (o.HasExtension(priv_ext)) return o.GetExtension(priv_ext);
  return std::nullopt;
}

FieldRules ReadRules(const pb::FieldDescriptor* f) {
  const pb::FieldOptions& o = f->options();
  FieldRules r;
  r.required = o.GetExtension(pub::required) || o.GetExtension(priv::required);
  r.unique = o.GetExtension(pub::unique) || o.GetExtension(priv::unique);
  r.pattern = Text(o, pub::pattern, priv::pattern);
  r.value = Text(o, pub::value, priv::value);
  r.size = Text(o, pub::size, priv::size);
  r.length = Text(o, pub::length, priv::length);
  r.bytes = Text(o, pub::bytes, priv::bytes);
  if (o.HasExtension(pub::map_key)) {
    const pub::MapKeySpec& k = o.GetExtension(pub::map_key);
    r.key_value = k.value(), r.key_pattern = k.pattern(), r.key_length = k.length();
  } else if (o.HasExtension(priv::map_key)) {
    const priv::MapKeySpec& k = o.GetExtension(priv::map_key);
    r.key_value = k.value(), r.key_pattern = k.pattern(), r.key_length = k.length();
  }
  return r;
}

bool ExactlyOne(const pb::OneofDescriptor* o) {
  return o->options().GetExtension(pub::exactly_one) ||
         o->options().GetExtension(priv::exactly_one);
}

// Types of these packages never have rules and are never descended into.
bool Excluded(const pb::Descriptor* d) {
  const std::string& p = d->file()->package();
  return p == "google.protobuf" || p == "google.rpc";
}

// The message type that the field holds (a map's value type), or nullptr.
const pb::Descriptor* HeldType(const pb::FieldDescriptor* f) {
  if (f->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE) return nullptr;
  if (f->is_map()) {
    const pb::FieldDescriptor* v = f->message_type()->map_value();
    return v->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE ? v->message_type() : nullptr;
  }
  return f->message_type();
}

bool OwnRules(const pb::Descriptor* d) {
  for (int i = 0; i < d->field_count(); ++i) {
    if (ReadRules(d->field(i)).Any()) return true;
  }
  // Real oneofs come first; the synthetic ones of proto3 `optional` follow.
  for (int i = 0; i < d->real_oneof_decl_count(); ++i) {
    if (ExactlyOne(d->oneof_decl(i))) return true;
  }
  return false;
}

ValueKind ScalarKind(const pb::FieldDescriptor* f) {
  switch (f->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_STRING:
      return f->type() == pb::FieldDescriptor::TYPE_BYTES ? ValueKind::kBytes : ValueKind::kString;
    case pb::FieldDescriptor::CPPTYPE_BOOL:
      return ValueKind::kBool;
    case pb::FieldDescriptor::CPPTYPE_INT32:
    case pb::FieldDescriptor::CPPTYPE_INT64:
      return ValueKind::kInt;
    case pb::FieldDescriptor::CPPTYPE_UINT32:
    case pb::FieldDescriptor::CPPTYPE_UINT64:
      return ValueKind::kUint;
    case pb::FieldDescriptor::CPPTYPE_FLOAT:
    case pb::FieldDescriptor::CPPTYPE_DOUBLE:
      return ValueKind::kFloat;
    case pb::FieldDescriptor::CPPTYPE_ENUM:
      return ValueKind::kEnum;
    case pb::FieldDescriptor::CPPTYPE_MESSAGE:
      break;
  }
  return ValueKind::kMessage;
}

bool IsWrapper(const std::string& name) {
  static const char* const kWrappers[] = {
      "google.protobuf.DoubleValue", "google.protobuf.FloatValue",  "google.protobuf.Int64Value",
      "google.protobuf.UInt64Value", "google.protobuf.Int32Value",  "google.protobuf.UInt32Value",
      "google.protobuf.BoolValue",   "google.protobuf.StringValue", "google.protobuf.BytesValue"};
  for (const char* w : kWrappers) {
    if (name == w) return true;
  }
  return false;
}

// The kind of a value of the field (not of a list or map as a whole).
ValueKind KindOf(const pb::FieldDescriptor* f, ValueKind* inner) {
  ValueKind k = ScalarKind(f);
  if (k != ValueKind::kMessage) return k;
  const std::string& name = f->message_type()->full_name();
  if (name == "google.protobuf.Duration") return ValueKind::kDuration;
  if (name == "google.protobuf.Timestamp") return ValueKind::kTimestamp;
  if (IsWrapper(name)) {
    *inner = ScalarKind(f->message_type()->FindFieldByNumber(1));
    return ValueKind::kWrapper;
  }
  return ValueKind::kMessage;
}

// The number kind that a `value` rule takes on a value of this kind.
std::optional<NumberKind> ValueNumbers(ValueKind kind, ValueKind inner) {
  if (kind == ValueKind::kWrapper) kind = inner;
  switch (kind) {
    case ValueKind::kInt:
    case ValueKind::kUint:
    case ValueKind::kEnum:
      return NumberKind::kInteger;
    case ValueKind::kFloat:
      return NumberKind::kFloat;
    case ValueKind::kDuration:
      return NumberKind::kDuration;
    case ValueKind::kTimestamp:
      return NumberKind::kTimestamp;
    default:
      return std::nullopt;
  }
}

bool IsText(ValueKind kind, ValueKind inner) {
  if (kind == ValueKind::kWrapper) kind = inner;
  return kind == ValueKind::kString || kind == ValueKind::kBytes;
}

bool IsMessageKind(ValueKind kind) {
  return kind == ValueKind::kMessage || kind == ValueKind::kDuration ||
         kind == ValueKind::kTimestamp || kind == ValueKind::kWrapper;
}

class Registry {
 public:
  static Registry& Get() {
    static Registry* registry = new Registry();
    return *registry;
  }

  const MessagePlan& Plan(const pb::Descriptor* d) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = plans_.find(d);
    if (it != plans_.end()) return *it->second;
    std::unique_ptr<MessagePlan> plan = Build(d);
    return *plans_.emplace(d, std::move(plan)).first->second;
  }

  bool HasRules(const pb::Descriptor* d) {
    std::lock_guard<std::mutex> lock(mu_);
    return HasRulesLocked(d);
  }

 private:
  // Least fixpoint over the types reachable from d that are not known yet, so
  // that cycles of types without rules come out false.
  bool HasRulesLocked(const pb::Descriptor* d) {
    if (Excluded(d)) return false;
    if (auto it = has_rules_.find(d); it != has_rules_.end()) return it->second;
    std::vector<const pb::Descriptor*> order;
    std::unordered_map<const pb::Descriptor*, size_t> index;
    std::vector<const pb::Descriptor*> stack = {d};
    while (!stack.empty()) {
      const pb::Descriptor* x = stack.back();
      stack.pop_back();
      if (Excluded(x) || has_rules_.count(x) || index.count(x)) continue;
      index.emplace(x, order.size());
      order.push_back(x);
      for (int i = 0; i < x->field_count(); ++i) {
        if (const pb::Descriptor* held = HeldType(x->field(i))) stack.push_back(held);
      }
    }
    std::vector<char> value(order.size());
    for (size_t i = 0; i < order.size(); ++i) value[i] = OwnRules(order[i]);
    for (bool changed = true; changed;) {
      changed = false;
      for (size_t i = 0; i < order.size(); ++i) {
        if (value[i]) continue;
        for (int f = 0; f < order[i]->field_count() && !value[i]; ++f) {
          const pb::Descriptor* held = HeldType(order[i]->field(f));
          if (held == nullptr || Excluded(held)) continue;
          if (auto known = has_rules_.find(held); known != has_rules_.end()) {
            value[i] = known->second;
          } else {
            value[i] = value[index.at(held)];
          }
        }
        changed = changed || value[i];
      }
    }
    for (size_t i = 0; i < order.size(); ++i) has_rules_.emplace(order[i], value[i] != 0);
    return has_rules_.at(d);
  }

  std::unique_ptr<MessagePlan> Build(const pb::Descriptor* d) {
    auto plan = std::make_unique<MessagePlan>();
    plan->has_rules = HasRulesLocked(d);
    if (!plan->has_rules) return plan;
    std::vector<std::string> errors;
    for (int i = 0; i < d->field_count(); ++i) {
      const pb::FieldDescriptor* f = d->field(i);
      if (f->real_containing_oneof() != nullptr) continue;
      FieldPlan fp = BuildField(f, &errors);
      if (fp.HasChecks()) plan->fields.push_back(std::move(fp));
    }
    for (int i = 0; i < d->real_oneof_decl_count(); ++i) {
      const pb::OneofDescriptor* o = d->oneof_decl(i);
      OneofPlan op;
      op.oneof = o;
      op.exactly_one = ExactlyOne(o);
      bool checked = op.exactly_one;
      for (int m = 0; m < o->field_count(); ++m) {
        op.members.push_back(o->field(m)->name());
        op.member_plans.push_back(BuildField(o->field(m), &errors));
        checked = checked || op.member_plans.back().HasChecks();
      }
      if (checked) plan->oneofs.push_back(std::move(op));
    }
    for (const std::string& e : errors) {
      if (!plan->error.empty()) plan->error += "; ";
      plan->error += e;
    }
    return plan;
  }

  FieldPlan BuildField(const pb::FieldDescriptor* f, std::vector<std::string>* errors) {
    FieldPlan fp;
    fp.field = f;
    const FieldRules rules = ReadRules(f);
    const pb::FieldDescriptor* value_field = f;
    if (f->is_map()) {
      fp.key_field = f->message_type()->map_key();
      fp.value_field = value_field = f->message_type()->map_value();
    }
    fp.kind = KindOf(value_field, &fp.inner);
    auto fail = [&](const std::string& what) { errors->push_back(f->full_name() + ": " + what); };
    auto parse = [&](RuleOption option, NumberKind kind, const std::string& name,
                     const std::string& text) -> std::optional<RangeRule> {
      std::string error;
      std::optional<RangeRule> rule = RangeRule::Parse(option, kind, text, &error);
      if (!rule) fail(name + " \"" + text + "\": " + error);
      return rule;
    };
    auto compile = [&](const std::string& name, const std::string& text) -> std::optional<Pattern> {
      RE2::Options options;
      options.set_log_errors(false);
      auto re = std::make_unique<RE2>("^(" + text + ")$", options);
      if (!re->ok()) {
        fail(name + " \"" + text + "\" does not compile: " + re->error());
        return std::nullopt;
      }
      return Pattern{text, std::move(re)};
    };

    ValueChecks& c = fp.checks;
    c.required = rules.required;
    if (rules.value) {
      if (std::optional<NumberKind> nk = ValueNumbers(fp.kind, fp.inner)) {
        c.value = parse(RuleOption::kValue, *nk, "value", *rules.value);
      } else {
        fail("value \"" + *rules.value + "\" on a field that holds no number");
      }
    }
    if (rules.length) {
      if (IsText(fp.kind, fp.inner)) {
        c.length = parse(RuleOption::kLength, NumberKind::kInteger, "length", *rules.length);
      } else {
        fail("length \"" + *rules.length + "\" on a field that holds no text");
      }
    }
    if (rules.bytes) {
      if (IsText(fp.kind, fp.inner) || IsMessageKind(fp.kind)) {
        c.bytes = parse(RuleOption::kBytes, NumberKind::kInteger, "bytes", *rules.bytes);
      } else {
        fail("bytes \"" + *rules.bytes + "\" on a field that holds no text or message");
      }
    }
    if (rules.pattern) {
      if (IsText(fp.kind, fp.inner)) {
        c.pattern = compile("pattern", *rules.pattern);
      } else {
        fail("pattern \"" + *rules.pattern + "\" on a field that holds no text");
      }
    }
    if (rules.size) {
      if (f->is_repeated()) {
        fp.size = parse(RuleOption::kSize, NumberKind::kInteger, "size", *rules.size);
      } else {
        fail("size \"" + *rules.size + "\" on a single field");
      }
    }
    if (rules.unique) {
      if (f->is_repeated() && !f->is_map()) {
        fp.unique = true;
      } else {
        fail("unique on a field that is not a list");
      }
    }
    if (!rules.key_value.empty() || !rules.key_length.empty() || !rules.key_pattern.empty()) {
      if (!f->is_map()) {
        fail("map_key on a field that is not a map");
      } else {
        ValueKind ignored;
        const ValueKind key_kind = KindOf(fp.key_field, &ignored);
        const bool text_key = key_kind == ValueKind::kString;
        if (!rules.key_value.empty()) {
          if (text_key || key_kind == ValueKind::kBool) {
            fail("map_key value \"" + rules.key_value + "\" on keys that are no numbers");
          } else {
            fp.key_value =
                parse(RuleOption::kValue, NumberKind::kInteger, "map_key value", rules.key_value);
          }
        }
        if (!rules.key_length.empty()) {
          if (text_key) {
            fp.key_length = parse(RuleOption::kLength, NumberKind::kInteger, "map_key length",
                                  rules.key_length);
          } else {
            fail("map_key length \"" + rules.key_length + "\" on keys that are no text");
          }
        }
        if (!rules.key_pattern.empty()) {
          if (text_key) {
            fp.key_pattern = compile("map_key pattern", rules.key_pattern);
          } else {
            fail("map_key pattern \"" + rules.key_pattern + "\" on keys that are no text");
          }
        }
      }
    }
    if (fp.kind == ValueKind::kEnum && rules.Any()) c.enum_check = value_field->enum_type();
    if (fp.kind == ValueKind::kMessage && HasRulesLocked(value_field->message_type())) {
      c.nested = value_field->message_type();
    }
    return fp;
  }

  std::mutex mu_;
  std::unordered_map<const pb::Descriptor*, std::unique_ptr<MessagePlan>> plans_;
  std::unordered_map<const pb::Descriptor*, bool> has_rules_;
};

}  // namespace

bool FieldPlan::HasChecks() const {
  return checks.required || checks.enum_check != nullptr || checks.value || checks.length ||
         checks.bytes || checks.pattern || checks.nested != nullptr || size || unique ||
         key_value || key_length || key_pattern;
}

const MessagePlan& PlanFor(const pb::Descriptor* type) { return Registry::Get().Plan(type); }

bool HasRules(const pb::Descriptor* type) { return Registry::Get().HasRules(type); }

}  // namespace tq::lib::validate::internal
