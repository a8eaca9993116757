// Messages as values of the field-template engine: fields under their Go
// names ("role_id" is RoleId, "string" is String_), enums printed by name,
// each oneof a record holding all its members (unset message members are nil
// pointers, so naming a member that is not set reads nil instead of failing).
// In view-backed results well-known fields read as their value forms
// (timestamps as RFC 3339 text, durations as Go spans, wrappers as bare
// values, unset ones as ""); raw messages print in protobuf text form.
#pragma once

#include <google/protobuf/message.h>

#include <string>

#include "output/result.h"
#include "output/template/value.h"

namespace tq::output {

// A pointer to the message as a record; `owner` keeps it alive. A null
// message gives a nil pointer of the message's type.
tmpl::Value MessageValue(MessagePtr message, const google::protobuf::Descriptor* type, View view);

// The result as template data: a message is a pointer to its record, a list a
// list of them, basic values their own kinds.
tmpl::Value ResultValue(const Result& result);

// Go's name of a generated field: GoCamelCase of the proto name, with "_"
// added to names that clash with the methods of generated messages.
std::string GoFieldName(std::string_view proto_name);

}  // namespace tq::output
