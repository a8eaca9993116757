// Writing a parsed shorthand tree into a protobuf message through its view:
// keys are the fields' flag names (else their JSON keys), numbers arrive as
// text, oneof members may be written flat beside their group, and value types
// and enums read their text through their JSON forms.
#pragma once

#include <google/protobuf/message.h>

#include "flags/shorthand/parser.h"
#include "lib/errors/errors.h"
#include "view/view.h"

namespace tq::flags::shorthand {

// Assigns an object to `msg` (view `mv`). Keys that name no field are
// ignored. Errors nest as "field %s: %w" and "index %d: %w".
lib::errors::Error AssignShorthandToMessage(const ShorthandValue& value,
                                            google::protobuf::Message* msg,
                                            const view::MessageView& mv, const view::Views& views);

// Assigns a value to one field (or oneof member) of `msg`: lists replace the
// field, maps merge into it, messages are filled field by field.
lib::errors::Error AssignShorthandToField(const ShorthandValue& value,
                                          google::protobuf::Message* msg,
                                          const view::FieldView& field, const view::Views& views);

}  // namespace tq::flags::shorthand
