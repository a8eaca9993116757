// The one walk from a protobuf message to JSON text. The writers built on it
// (the proto-aware result JSON, view records, the protobuf JSON mapping, Go
// records) differ in how they spell scalars, which they set in a JsonStyle,
// and in which fields they write under which keys and which messages have
// forms of their own, which they override.
#pragma once

#include <google/protobuf/message.h>

#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace tq::output {

struct JsonStyle {
  enum class Strings {
    kGo,      // Go's standard writer without HTML escapes
    kGoHtml,  // Go's standard writer with <, > and & escaped
    kProto,   // the protobuf JSON mapping
  };
  enum class Floats {
    kShortest,  // shortest digits, exponent form below 1e-4 and from 1e21 (2.5e+06)
    kPlain,     // shortest digits, never an exponent
    kEs,        // plain from 1e-6 up to below 1e21, else exponent form (1e-7)
  };
  enum class NonFinite {
    kNames,  // "NaN", "Infinity", "-Infinity"
    kError,  // "json: unsupported value: NaN"
  };
  enum class Enums {
    kName,        // the value's name, the bare number when it has none
    kSchemaName,  // the schema's name of the number, always quoted
    kNumber,      // the bare number
  };
  Strings strings = Strings::kGoHtml;
  bool quote_int64 = false;  // 64-bit integers as JSON strings
  Floats floats = Floats::kEs;
  NonFinite non_finite = NonFinite::kNames;
  Enums enums = Enums::kName;
  bool null_value_as_null = false;  // google.protobuf.NullValue written as null
  bool map_keys_by_text = false;    // map entries in the byte order of their key texts
};

// Whether the JSON of a view-backed result writes field `f` of `m`: what
// FieldEmitted keeps, and an enum without presence always, its zero value by
// name too. The records of generated commands hold every enum by value, so a
// zero status is a value to show, not an absent one.
bool MirrorFieldEmitted(const google::protobuf::Message& m,
                        const google::protobuf::FieldDescriptor* f);

class JsonWalker {
 public:
  JsonWalker(std::string* out, const JsonStyle& style) : out_(out), style_(style) {}
  virtual ~JsonWalker() = default;

  // Writes `m`. By default: every field that Emitted keeps, in declaration
  // order, under Key(f).
  virtual lib::errors::Error Message(const google::protobuf::Message& m);

 protected:
  // Where a nested message stands.
  enum class Slot { kField, kElement, kMapValue };

  // Writes the message `m` found at `slot` of `field` (element `index` of a
  // list). By default: Message(m).
  virtual lib::errors::Error Nested(const google::protobuf::Message& m,
                                    const google::protobuf::FieldDescriptor* field, Slot slot,
                                    int index);
  // Whether field `f` of `m` is written. By default what FieldEmitted keeps.
  virtual bool Emitted(const google::protobuf::Message& m,
                       const google::protobuf::FieldDescriptor* f);
  // The key of a field. By default its schema name.
  virtual std::string Key(const google::protobuf::FieldDescriptor* field) { return field->name(); }

  // The emitted fields of `m` as members; `open` writes the braces, else the
  // members follow members already written.
  lib::errors::Error Fields(const google::protobuf::Message& m, bool open);
  // The value of field `f`: a map, a list or a single value.
  lib::errors::Error FieldValue(const google::protobuf::Message& m,
                                const google::protobuf::FieldDescriptor* f);
  // One value of `f`: element `index` of a list, or the single value when -1.
  lib::errors::Error Value(const google::protobuf::Message& m,
                           const google::protobuf::FieldDescriptor* f, int index, Slot slot);
  void String(std::string_view s);
  // `key` and the colon, after a comma unless `*first`.
  void MemberKey(std::string_view key, bool* first);

  std::string* out_;
  JsonStyle style_;

 private:
  lib::errors::Error Float(double v, int bits);
  void Enum(const google::protobuf::FieldDescriptor* f, int number);
};

}  // namespace tq::output
