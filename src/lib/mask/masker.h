// The one masker of every message of the schema: it hides secrets and personal
// data in place so that a message can be logged. Mask a copy: the caller's own
// output must show the real values.
//
// A field is masked by its form (a row of the masking table, or the private
// schema's `sensitive` / `sensitive_type` options); a field of type
// google.protobuf.Any has its content masked and repacked; a field of type
// google.rpc.Status has each of its details masked so; a message field (single,
// repeated, map value or oneof member) whose type has a masker is masked by it.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/message_lite.h>

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/mask/table.h"

namespace tq::lib::mask {

class Masker {
 public:
  // The built-in table plus `extra_rows` (copied; tests add rows for their own
  // schema this way). Rows with unknown words are left out and reported by
  // TableErrors().
  explicit Masker(std::span<const TableRow> extra_rows = {});
  Masker(const Masker&) = delete;
  Masker& operator=(const Masker&) = delete;
  ~Masker();

  // The masker of the program: the built-in table alone.
  static const Masker& Default();

  // True when masking can change a message of this type: it holds a field with
  // a form, an Any or Status field, or a message field whose type has a masker.
  // Types of the google.* packages have none of their own. Thread-safe.
  bool HasMasker(const google::protobuf::Descriptor* type) const;

  // The form of a field: its table row, else its `sensitive` options.
  std::optional<FieldForm> FormOf(const google::protobuf::FieldDescriptor* field) const;

  // Masks the message in place; does nothing for nullptr. The message may be
  // of any pool; not synchronised with other users of the same message.
  void HideSensitive(google::protobuf::Message* message) const;

  // Masks a google.protobuf.Any in place: when its type is known to the schema
  // pool and has a masker, the content is unpacked, masked and repacked under
  // "type.googleapis.com/<full name>"; otherwise (unknown type, no masker,
  // bytes that do not parse or serialize, Anys nested more than 32 deep in
  // Anys) the Any stays byte for byte as it was. True when it was replaced.
  bool HideSensitiveAny(google::protobuf::Message* any) const;

  // Problems of the table: rows with unknown words, repeated fields, or names
  // that are not a field of the schema pool that can take the form.
  std::vector<std::string> TableErrors() const;

 private:
  struct Plan;
  const Plan& PlanOf(const google::protobuf::Descriptor* type) const;
  void BuildPlans(const google::protobuf::Descriptor* root) const;  // mu_ held
  void Mask(google::protobuf::Message* message, int any_depth) const;
  bool MaskAny(google::protobuf::Message* any, int any_depth) const;

  struct Row {
    FieldForm form;
    std::string message, field, source;
  };
  std::unordered_map<std::string, Row> rows_;  // by field full name
  std::vector<std::string> row_errors_;
  mutable std::mutex mu_;
  mutable std::unordered_map<const google::protobuf::Descriptor*, std::unique_ptr<Plan>> plans_;
};

// The same operations of Masker::Default().
bool HasMasker(const google::protobuf::Descriptor* type);
void HideSensitive(google::protobuf::Message* message);
bool HideSensitiveAny(google::protobuf::Message* any);

// Masks a typed (LITE) message through its copy in the schema pool. False when
// the pool does not know the type or the copy fails: the message must then not
// be logged.
bool HideSensitiveLite(google::protobuf::MessageLite* message);

}  // namespace tq::lib::mask
