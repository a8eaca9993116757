// The well-known value types: how protobuf well-known messages and scalar
// wrappers read and write in the command line's JSON and text forms. A null
// message pointer stands for an unset field.
//
//   MarshalValue(ts)            -> "\"1996-10-16T00:30:00Z\""   (whole seconds)
//   MarshalValue(duration)      -> "\"1h30m0s\""
//   UnmarshalValue("\"1.5h\"", duration) -> 5400 s
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <optional>
#include <string>
#include <string_view>

#include "lib/errors/result.h"

namespace tq::view {

enum class ValueType {
  kNone,  // an ordinary message
  kAny,
  kDuration,
  kEmpty,
  kStatus,
  kStruct,
  kValue,
  kListValue,
  kTimeOfDay,
  kTimestamp,
  kString,
  kBool,
  kInt32,
  kUInt32,
  kInt64,
  kUInt64,
  kFloat,
  kDouble,
  kBytes,
};

// The value type of a message type (by full name); kNone for null.
ValueType ValueTypeOf(const google::protobuf::Descriptor* message);

// True for every value type but Empty (walkers treat these as one value and
// never descend into their fields). Byte sizes (UnitBytes) are not messages;
// see unit_bytes.h.
bool IsWellKnownType(const google::protobuf::Descriptor* message);

// "Duration", "Int64", ...: the name in error texts ("unmarshal types.Duration: ...").
std::string_view ValueTypeName(ValueType t);
// The type word of help texts: "duration", "timestamp", "integer", "any", ...; "" for Empty.
std::string_view CliTypeName(ValueType t);
// The shorthand description, or "" for the types that show none.
std::string_view ShorthandHelp(ValueType t);
// The example value shown in help: "1h30m", "05:20:00", "42", ...
std::string_view Example(ValueType t);

// The JSON form of `m` (a value-type message); "null" for a null `m` and for
// Empty. Failures read "marshal types.<Name>: %w".
lib::errors::Result<std::string> MarshalValue(const google::protobuf::Message* m);

// Reads the JSON form into `m`, replacing its content. Failures read
// "unmarshal types.<Name>: %w", "parse duration %q: %w", "parse timestamp %q:
// %w" or "expect time of day in format HH:MM:SS: %w"; then `m` is unchanged
// (for Any, Status, Struct, Value and ListValue it may be partly filled).
// Empty accepts any input. JSON null gives a wrapper holding the zero value.
lib::errors::Error UnmarshalValue(std::string_view json, google::protobuf::Message* m);

// The text form: the JSON form's text without quotes for Duration,
// Timestamp, TimeOfDay and the wrappers (floats as %v prints them: 1e+06),
// the type URL of an Any, the message of a Status, "" for Struct, Value,
// ListValue, Empty and a null `m`.
std::string ValueString(const google::protobuf::Message* m);

// The example of a field whose example cannot be built from its fields, as
// JSON text: "0s" for Duration, "00:00:00" for TimeOfDay,
// "1970-01-01T00:00:00Z" for Timestamp (each a JSON string), null for Empty,
// and for an enum field a JSON string of every value name joined by " | ".
// nullopt for every other field (its example comes from its kind and fields).
std::optional<std::string> SpecialExample(const google::protobuf::FieldDescriptor* field);

// A timestamp as "1996-10-16 00:30:00 +00" (UTC); "" for a null `m`.
std::string TimestampPretty(const google::protobuf::Message* m);

}  // namespace tq::view
