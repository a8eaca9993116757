// JSON Schemas of protobuf messages, as the agent protocol describes the
// result of a read. The schemas describe protobuf's JSON form with the
// schema's field names: 64-bit integers are strings, enums are names (or
// numbers), well-known types take the shape of their JSON form. Every
// message type reached becomes one definition under "$defs", used through
// {"$ref": "#/$defs/<full name>"}; a oneof of two or more fields becomes an
// "allOf" constraint that admits at most one of its members.
//
// Objects are nlohmann::json objects, so their members come out in ascending
// byte order of the keys, which is what the agent's reply writer wants.
// Descriptors passed in must not be null.
#pragma once

#include <google/protobuf/descriptor.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tq::agent {

// The schema of a read result of `message` type: the message's schema (a
// list of them when `list`) with every definition it needs under "$defs".
nlohmann::json OutputSchema(const google::protobuf::Descriptor* message, bool list);

// The schema that stands where `message` is used: the fixed schema of a
// well-known type, else a reference. Adds the definitions it needs to
// `defs` (a JSON object keyed by full message name); a type already there
// is only referenced, so recursive types end.
nlohmann::json MessageSchema(const google::protobuf::Descriptor* message, nlohmann::json& defs);

// One constraint per oneof of two or more fields, in oneof order; a JSON
// array, empty when there are none.
nlohmann::json OneofConstraints(const google::protobuf::Descriptor* message);

// The fixed schema of a well-known type by full message name, or nullopt.
std::optional<nlohmann::json> WellKnownSchema(std::string_view full_name);

// The schema of one value of `field` (an element of a repeated field, the
// value of a map entry's value field).
nlohmann::json ScalarSchema(const google::protobuf::FieldDescriptor* field, nlohmann::json& defs);

}  // namespace tq::agent
