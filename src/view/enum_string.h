// Enum values in the command line's JSON and text forms: by name, or by
// number when the enum defines no such value.
#pragma once

#include <google/protobuf/descriptor.h>

#include <optional>
#include <string>
#include <string_view>

#include "lib/errors/result.h"

namespace tq::view {

// The JSON form: the value's name as a JSON string, or the bare number.
std::string EnumJson(const google::protobuf::EnumDescriptor* type, int number);

// The text form: the name, or the number in decimal.
std::string EnumText(const google::protobuf::EnumDescriptor* type, int number);

// Reads one raw JSON value: null gives nullopt (nothing changes); a string is
// a value name in any case, or a dotted text whose last part is one; an
// integer that fits 32 bits is taken as it is. Errors: "enumwrap: expected
// string or number, got %s: %w" and "enumwrap: unknown enum name %q for %s".
lib::errors::Result<std::optional<int>> ParseEnumJson(const google::protobuf::EnumDescriptor* type,
                                                      std::string_view raw);

// The first value (declaration order) whose upper-cased name contains none
// of UNSPECIFIED, UNKNOWN, UNDEFINED; else the first value; "" for no values.
std::string EnumExample(const google::protobuf::EnumDescriptor* type);

// Every value name in declaration order joined by " | ".
std::string EnumExampleVariants(const google::protobuf::EnumDescriptor* type);

}  // namespace tq::view
