// The view of a message: what a command line, a request file and the mirror
// JSON form see of it, beyond what the descriptor says. Every reflective
// walker (flag binding, shorthand, request files, syntax help, update masks,
// templates, agent schemas) reads fields through a MessageView.
//
// Default view of a message (no data for it):
//   - fields: the plain fields (proto3 `optional` ones included) in declaration
//     order, then one pseudo-field per real oneof in oneof order whose members
//     are the oneof's fields in declaration order;
//   - name (flag and shorthand key): the schema name with "_" turned into "-";
//     a oneof pseudo-field likewise; help of a oneof: "Oneof <name> field";
//   - json: the schema name (snake_case, never lowerCamel); omit_empty unless
//     required; required: the schema's (tarvon.rozuz.required) option;
//   - a field `update_mask` of type google.protobuf.FieldMask has no name and
//     is kept out of templates (it is filled by the runner, never by a flag);
//   - mirror name: MirrorName(descriptor), plus "_" + variant for a variant.
// View data (view_data.h) overrides any of this per message and field.
#pragma once

#include <google/protobuf/descriptor.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/errors/errors.h"

namespace tq::view {

struct FieldView {
  // A plain field (`field` set), a oneof pseudo-field (`oneof` set, `members`
  // its member fields), or a member of a oneof (`field` set, `member_of` set).
  const google::protobuf::FieldDescriptor* field = nullptr;
  const google::protobuf::OneofDescriptor* oneof = nullptr;
  const google::protobuf::OneofDescriptor* member_of = nullptr;
  std::string proto;  // the schema name of the field or the oneof
  std::string name;   // flag and shorthand key; empty: no flag
  std::string help;
  std::string short_name;  // one-letter short form of the flag; empty: none
  std::string json;        // JSON key; empty: never read or written (json:"-")
  bool omit_empty = true;
  bool json_string = false;  // numbers and booleans travel as JSON strings
  bool required = false;
  std::string suggest;          // auto-prompt resource kind
  bool output_only = false;     // results only: no flag, not in templates
  bool no_update_mask = false;  // kept out of generated update masks
  bool no_template = false;     // kept out of request templates (cli:"-")
  std::string variant;          // the view variant of the field's message type
  bool unit_bytes = false;      // an int64 byte count written as a byte size ("100MB")
  std::string legacy_type;      // type word a flag reports in place of its own
  std::vector<FieldView> members;

  bool is_oneof() const { return oneof != nullptr; }
};

struct MessageView {
  const google::protobuf::Descriptor* descriptor = nullptr;
  std::string variant;            // "" or e.g. "ForUpdate"
  std::string mirror_name;        // printed type name, e.g. "Baremetal_V2_PublicSubnet_ForUpdate"
  std::vector<FieldView> fields;  // view order

  // Top-level view fields (plain fields and oneof pseudo-fields).
  const FieldView* FindJson(std::string_view key) const;
  const FieldView* FindName(std::string_view name) const;
  // A plain field, a oneof pseudo-field or a oneof member by schema name.
  const FieldView* FindProto(std::string_view proto) const;
  // The printed name of a oneof group: "OneOf" + mirror name + "_" +
  // UpperCamel(oneof name), as in OneOfBaremetal_V2_Server_Configuration.
  std::string OneofTypeName(const FieldView& oneof) const;
};

// "cidr_allocation_method" -> "cidr-allocation-method".
std::string Kebab(std::string_view snake);
// "usage_records" -> "UsageRecords", "v1" -> "V1".
std::string UpperCamel(std::string_view snake);

// The printed name of a message: the package without its leading
// "tarvon.rozuz." (other packages keep all parts), each part UpperCamel, then
// the message path, joined by "_": tarvon.rozuz.billing.usage_records.v1.X.Y
// -> "Billing_UsageRecords_V1_X_Y", google.protobuf.Duration ->
// "Google_Protobuf_Duration".
std::string MirrorName(const google::protobuf::Descriptor* message);

// The default view (rules above), without any data.
MessageView DefaultView(const google::protobuf::Descriptor* message, std::string_view variant = {});

struct MessageOverlay;  // view_data.h

// A set of views: the data loaded into it laid over the defaults. Views are
// made on first use and kept; Of() is safe for concurrent use once loading
// has finished.
class Views {
 public:
  Views();
  ~Views();
  Views(const Views&) = delete;
  Views& operator=(const Views&) = delete;

  // Loads one view data file (text format, view_data.h), checking every name
  // against the descriptors of tq::schema::Pool(). A failed file adds nothing.
  // `source` names the file in error texts.
  lib::errors::Error Load(std::string_view text, std::string_view source);

  // Checks what single files cannot: every field's `variant` names a variant
  // that some loaded file declares for the field's message type.
  lib::errors::Error Verify() const;

  // The view of `message` (with `variant`): from data when loaded, else the
  // default view. Never null for a non-null descriptor.
  const MessageView& Of(const google::protobuf::Descriptor* message,
                        std::string_view variant = {}) const;
  // The view of the message type of a message-typed field (or member).
  const MessageView& OfField(const FieldView& field) const;

 private:
  using Key = std::pair<const google::protobuf::Descriptor*, std::string>;
  std::map<Key, std::shared_ptr<const MessageOverlay>> overlays_;
  mutable std::mutex mu_;
  mutable std::map<Key, std::unique_ptr<MessageView>> cache_;
};

// The views of the whole program: every data file under src/view/data,
// embedded at build time. A data file that does not load is a programmer's
// error (panic); the `view` tests load them all.
const Views& Global();

}  // namespace tq::view
