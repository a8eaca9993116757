// Reading JSON into a message through its view: request files, JSON flag
// values and request templates use the view's JSON keys (exact case), never
// protobuf's lowerCamel names, and the value-type forms of value_types.h.
//
// What a decode does to a message that flags already filled:
//   - a key present replaces the field; absent keys leave fields alone;
//   - an object merges into a message field, field by field;
//   - a list replaces the list; map entries are added (same key replaced);
//   - well-known values, enums and oneof groups are replaced whole;
//   - null clears message, list, map, bytes, enum, optional and oneof
//     fields and leaves plain scalars as they are.
// A oneof is an object under the oneof's key holding at most one member;
// its members are read fresh, and unknown keys inside it are ignored in both
// modes. Errors:
//   - "json: unknown field %q" (strict mode only);
//   - JsonTypeError: "json: cannot unmarshal string into Go struct field
//     Viewzoo_V1_Thing.inner.size of type int64" (a value of the wrong kind;
//     the field path is the JSON keys from the top);
//   - value-type and enum errors (value_types.h, enum_string.h);
//   - "unmarshalling oneof %s: %w", "oneof %s: only one field allowed (got %d)";
//   - a syntax error of the input.
// Kind mismatches and unknown keys do not stop the decode (the first is
// returned at the end); value-type, enum and oneof errors stop it at once.
#pragma once

#include <google/protobuf/message.h>

#include <string>
#include <string_view>

#include "lib/errors/errors.h"
#include "view/json_doc.h"
#include "view/view.h"

namespace tq::view {

enum class ReadMode {
  kStrict,   // request files: a key that names no field is an error
  kLenient,  // JSON flag values: such keys are ignored
};

// A value of the wrong JSON kind for its field.
class JsonTypeError : public lib::errors::Node {
 public:
  JsonTypeError(std::string value, std::string struct_name, std::string field, std::string type,
                size_t offset);
  const std::string& value() const { return value_; }         // "string", "number 1.5", ...
  const std::string& struct_name() const { return struct_; }  // "" at the top level
  const std::string& field() const { return field_; }         // "inner.size"
  const std::string& type() const { return type_; }           // "int64", "[]string", ...
  size_t offset() const { return offset_; }                   // byte offset of the value

 private:
  std::string value_, struct_, field_, type_;
  size_t offset_;
};

lib::errors::Error ReadJson(std::string_view json, google::protobuf::Message* msg,
                            const MessageView& view, const Views& views, ReadMode mode);
lib::errors::Error ReadJson(const JsonValue& doc, google::protobuf::Message* msg,
                            const MessageView& view, const Views& views, ReadMode mode);

// The lenient rewrite of request data before its strict decode: quoted
// numbers and booleans of scalar fields become numbers and booleans, fields
// marked json_string get their scalars as text, and oneof members written
// flat beside their group move into it (dropped when the group object already
// names a member). Keys that name no field are left for the decode to report.
void NormalizeRequestData(JsonValue* doc, const MessageView& view, const Views& views);

}  // namespace tq::view
