// The mirror JSON form of a message: what the command line writes for the
// typed metadata of an operation and what JSON-or-shorthand values, request
// templates and agent replies show. Differences from protobuf's JSON:
//   - keys are the view's JSON keys, in view order; a field with
//     omit_empty is left out when empty (zero scalar, empty list or map,
//     absent message); a field without it is written ([] / {} / null);
//   - 64-bit integers are bare numbers; floats are spelled like Go's
//     encoding/json; bytes are standard base64; "<", ">", "&" are not escaped;
//   - enums are always written, by name (by number when the enum lacks it);
//   - well-known values use their value-type forms (value_types.h);
//     google.protobuf.FieldMask is {"paths":[...]};
//   - a oneof is an object under the oneof's key holding the set member
//     ({} when none is set), always written;
//   - map keys are sorted as text.
#pragma once

#include <google/protobuf/message.h>

#include <string>

#include "lib/errors/result.h"
#include "view/view.h"

namespace tq::view {

// Compact JSON of `msg` through `view`. Fails on NaN or infinite floats and
// on text that is not valid UTF-8.
lib::errors::Result<std::string> WriteJson(const google::protobuf::Message& msg,
                                           const MessageView& view, const Views& views);

// The same with the view of `msg`'s own type from `views`.
lib::errors::Result<std::string> WriteJson(const google::protobuf::Message& msg,
                                           const Views& views);

}  // namespace tq::view
