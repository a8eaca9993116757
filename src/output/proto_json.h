// The proto3 JSON mapping of messages (compact, on one line): unset fields
// omitted, enums by name, 64-bit integers as strings, well-known types in
// their mapped forms, Any with "@type".
#pragma once

#include <google/protobuf/message.h>

#include <string>
#include <vector>

#include "lib/errors/errors.h"

namespace tq::output {

struct ProtoJsonOptions {
  bool json_names = false;  // lower-camel JSON names instead of the schema's names
};

lib::errors::Error AppendProtoJson(std::string* out, const google::protobuf::Message& message,
                                   const ProtoJsonOptions& options);

// The entries of a map field sorted by key: signed and unsigned integers by
// value, false before true, texts byte-wise.
std::vector<const google::protobuf::Message*> SortedMapEntries(
    const google::protobuf::Message& message, const google::protobuf::FieldDescriptor* field);

// The decimal (or "true"/"false", or the text itself) of a map key.
std::string MapKeyText(const google::protobuf::Message& entry);

// Whether the walk writes the field: oneof members and optional fields when
// set, lists and maps when not empty, other fields when present.
bool FieldEmitted(const google::protobuf::Message& message,
                  const google::protobuf::FieldDescriptor* field);

// Standard base64 with padding.
std::string Base64(std::string_view bytes);

// "2024-01-02T03:04:05.120Z": UTC, fraction in groups of 3 digits.
std::string ProtoTimestampText(int64_t seconds, int32_t nanos);
// "1.500s", "-3s".
std::string ProtoDurationText(int64_t seconds, int32_t nanos);

}  // namespace tq::output

namespace tq::output {

// A message as the standard JSON writer writes a generated Go record: schema
// names, empty fields left out, 64-bit integers and enums as bare numbers,
// nested messages (well-known ones too) as records, each oneof under its Go
// name holding its set member under the member's Go name. Fails on NaN and
// infinities as that writer does.
lib::errors::Error AppendGoRecordJson(std::string* out, const google::protobuf::Message& message);

}  // namespace tq::output
