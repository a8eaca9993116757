#include "agent/schema.h"

#include <string>

namespace tq::agent {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using nlohmann::json;

json TypeSchema(const char* type) { return json{{"type", type}}; }

// Floats travel as numbers, or as strings for the three special values.
json FloatSchema() {
  return json{
      {"anyOf", json::array({TypeSchema("number"),
                             json{{"enum", json::array({"NaN", "Infinity", "-Infinity"})}}})}};
}

json Reference(const Descriptor* message) {
  return json{{"$ref", "#/$defs/" + message->full_name()}};
}

}  // namespace

std::optional<json> WellKnownSchema(std::string_view full_name) {
  struct Entry {
    std::string_view name;
    const char* type;  // nullptr: float; "": any value
  };
  static constexpr Entry kEntries[] = {
      {"google.protobuf.Any", "object"},
      {"google.protobuf.Struct", "object"},
      {"google.protobuf.Value", ""},
      {"google.protobuf.ListValue", "array"},
      {"google.protobuf.BoolValue", "boolean"},
      {"google.protobuf.Int32Value", "integer"},
      {"google.protobuf.UInt32Value", "integer"},
      {"google.protobuf.FloatValue", nullptr},
      {"google.protobuf.DoubleValue", nullptr},
      {"google.protobuf.Int64Value", "string"},
      {"google.protobuf.UInt64Value", "string"},
      {"google.protobuf.StringValue", "string"},
      {"google.protobuf.BytesValue", "string"},
      {"google.protobuf.Duration", "string"},
      {"google.protobuf.Timestamp", "string"},
      {"google.protobuf.FieldMask", "string"},
  };
  for (const Entry& e : kEntries) {
    if (e.name != full_name) continue;
    if (e.type == nullptr) return FloatSchema();
    if (*e.type == '\0') return json::object();
    return TypeSchema(e.type);
  }
  return std::nullopt;
}

json ScalarSchema(const FieldDescriptor* field, json& defs) {
  switch (field->type()) {
    case FieldDescriptor::TYPE_DOUBLE:
    case FieldDescriptor::TYPE_FLOAT:
      return FloatSchema();
    case FieldDescriptor::TYPE_INT32:
    case FieldDescriptor::TYPE_SINT32:
    case FieldDescriptor::TYPE_SFIXED32:
    case FieldDescriptor::TYPE_UINT32:
    case FieldDescriptor::TYPE_FIXED32:
      return TypeSchema("integer");
    // Protobuf's JSON writes 64-bit integers as strings.
    case FieldDescriptor::TYPE_INT64:
    case FieldDescriptor::TYPE_SINT64:
    case FieldDescriptor::TYPE_SFIXED64:
    case FieldDescriptor::TYPE_UINT64:
    case FieldDescriptor::TYPE_FIXED64:
      return TypeSchema("string");
    case FieldDescriptor::TYPE_BOOL:
      return TypeSchema("boolean");
    case FieldDescriptor::TYPE_STRING:
    case FieldDescriptor::TYPE_BYTES:
      return TypeSchema("string");
    case FieldDescriptor::TYPE_ENUM: {
      json names = json::array();
      const auto* type = field->enum_type();
      for (int i = 0; i < type->value_count(); ++i) names.push_back(type->value(i)->name());
      return json{
          {"anyOf", json::array({json{{"enum", std::move(names)}}, TypeSchema("integer")})}};
    }
    case FieldDescriptor::TYPE_MESSAGE:
    case FieldDescriptor::TYPE_GROUP:
      return MessageSchema(field->message_type(), defs);
  }
  return json::object();
}

json OneofConstraints(const Descriptor* message) {
  json constraints = json::array();
  for (int i = 0; i < message->oneof_decl_count(); ++i) {
    const auto* oneof = message->oneof_decl(i);
    // A one-field group is a proto3 optional field, no choice at all.
    if (oneof->field_count() < 2) continue;
    json branches = json::array();
    json any_of = json::array();
    for (int j = 0; j < oneof->field_count(); ++j) {
      json required{{"required", json::array({oneof->field(j)->name()})}};
      branches.push_back(required);
      any_of.push_back(std::move(required));
    }
    branches.push_back(json{{"not", json{{"anyOf", std::move(any_of)}}}});
    constraints.push_back(json{{"oneOf", std::move(branches)}});
  }
  return constraints;
}

json MessageSchema(const Descriptor* message, json& defs) {
  if (auto fixed = WellKnownSchema(message->full_name())) return *std::move(fixed);
  json ref = Reference(message);
  const std::string& name = message->full_name();
  if (defs.contains(name)) return ref;
  // Claimed before the fields are visited, so a type met again on the way
  // down only gets its reference.
  defs[name] = json{{"type", "object"}, {"properties", json::object()}};
  json properties = json::object();
  for (int i = 0; i < message->field_count(); ++i) {
    const auto* field = message->field(i);
    json schema;
    if (field->is_map()) {
      schema =
          json{{"type", "object"},
               {"additionalProperties", ScalarSchema(field->message_type()->map_value(), defs)}};
    } else if (field->is_repeated()) {
      schema = json{{"type", "array"}, {"items", ScalarSchema(field, defs)}};
    } else {
      schema = ScalarSchema(field, defs);
    }
    properties[field->name()] = std::move(schema);
  }
  json definition{{"type", "object"}, {"properties", std::move(properties)}};
  json constraints = OneofConstraints(message);
  if (!constraints.empty()) definition["allOf"] = std::move(constraints);
  defs[name] = std::move(definition);
  return ref;
}

json OutputSchema(const Descriptor* message, bool list) {
  json defs = json::object();
  json schema = MessageSchema(message, defs);
  if (list) schema = json{{"type", "array"}, {"items", std::move(schema)}};
  schema["$defs"] = std::move(defs);
  return schema;
}

}  // namespace tq::agent
