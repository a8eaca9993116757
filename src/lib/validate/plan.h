// The rule plan of a message type: its validation options read once from the
// descriptors, parsed and compiled, and cached for the life of the process.
#pragma once

#include <google/protobuf/descriptor.h>
#include <re2/re2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/validate/rule.h"

namespace tq::lib::validate::internal {

// How a value of a field is read and measured.
enum class ValueKind {
  kString,
  kBytes,
  kBool,
  kInt,    // signed integers
  kUint,   // unsigned integers
  kFloat,  // float and double
  kEnum,
  kMessage,
  kDuration,   // google.protobuf.Duration
  kTimestamp,  // google.protobuf.Timestamp
  kWrapper,    // google.protobuf.*Value; `inner` tells the wrapped kind
};

struct Pattern {
  std::string text;  // as the schema writes it
  std::unique_ptr<RE2> re;
};

// The checks of one value: a singular field, one element of a list or one
// value of a map.
struct ValueChecks {
  bool required = false;
  const google::protobuf::EnumDescriptor* enum_check = nullptr;  // set: the value must be defined
  std::optional<RangeRule> value;
  std::optional<RangeRule> length;
  std::optional<RangeRule> bytes;
  std::optional<Pattern> pattern;
  const google::protobuf::Descriptor* nested = nullptr;  // message type that has rules
};

struct FieldPlan {
  const google::protobuf::FieldDescriptor* field = nullptr;
  ValueKind kind = ValueKind::kString;   // of the value (a map's value field)
  ValueKind inner = ValueKind::kString;  // of a wrapper's `value`
  const google::protobuf::FieldDescriptor* value_field = nullptr;  // a map entry's `value`
  const google::protobuf::FieldDescriptor* key_field = nullptr;    // a map entry's `key`
  ValueChecks checks;
  std::optional<RangeRule> size;
  bool unique = false;
  std::optional<RangeRule> key_value;
  std::optional<RangeRule> key_length;
  std::optional<Pattern> key_pattern;

  bool HasChecks() const;
};

struct OneofPlan {
  const google::protobuf::OneofDescriptor* oneof = nullptr;
  bool exactly_one = false;
  std::vector<std::string> members;
  std::vector<FieldPlan> member_plans;  // by index in the oneof
};

struct MessagePlan {
  bool has_rules = false;
  std::string error;              // a fault of the schema's rules; empty when sound
  std::vector<FieldPlan> fields;  // fields outside real oneofs, in declaration order
  std::vector<OneofPlan> oneofs;  // in declaration order
};

// The plan of the type. Thread-safe; the result lives for the process.
const MessagePlan& PlanFor(const google::protobuf::Descriptor* type);

// True when the type, or a message type that it holds (field, list element,
// map value or oneof member, at any depth), carries a rule.
bool HasRules(const google::protobuf::Descriptor* type);

}  // namespace tq::lib::validate::internal
