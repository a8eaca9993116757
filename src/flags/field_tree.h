// The tree of a structured flag's fields that its long help shows:
//   name -> (string)
//     Help text of the field.
//   inner -> (struct)
//     label -> (string)
#pragma once

#include <string>

#include "view/view.h"

namespace tq::flags {

// The type word of a field in the tree: "string", "integer", "uint",
// "boolean", "float32", "float64", "bytes", "enum<A|B>", "oneof<a|b>",
// "[]string", "map[string,struct]", "struct", or a value type's word.
std::string HumanFieldType(const view::FieldView& field);

// The tree of the message behind `field` (a message, a list of messages or a
// map with string keys of messages; well-known values have none): "" when
// there is none. Recursive types are expanded once per path. `colors` wraps
// names and types in terminal colour sequences. Cached per message type.
std::string StructFieldsHelp(const view::FieldView& field, const view::Views& views, bool colors,
                             int terminal_width);

}  // namespace tq::flags
