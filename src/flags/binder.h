// Reflective flag binding: one flag per named field of a request message's
// view, and a load step that writes what the user gave into the message once
// the command line has been parsed.
//
// Flags by field kind (type words as help prints them):
//   string, bool, int32, int64, uint32, uint64, float32, float64  scalars, written
//       while parsing; the default shown is the field's value at binding
//   the same for proto3 `optional` scalars, set only when given
//   enum                      a singular enum; "" clears it
//   bytesBase64|uint-list     bytes
//   bytes                     an int64 byte count marked unit_bytes ("100MB")
//   stringSlice, boolSlice, int32Slice, int64Slice, uintSlice, float32Slice,
//   float64Slice              repeated scalars (replace the field when given)
//   stringToString, stringToInt   maps with string keys of strings, bools,
//       floats (stringToString) and integers (stringToInt)
//   duration, time, bytesBase64 and the scalar words   well-known values
//   shorthand/json            messages, repeated messages and enums, maps of
//       messages and enums, the other value types
//   one flag per member       oneof groups (see oneof.h)
// Flags of top-level fields get the annotations "cli-v2:required" (required),
// "autoprompt:suggest" (suggest) and "autoprompt:enum" (enum values).
#pragma once

#include <google/protobuf/message.h>

#include "cli/flag_set.h"
#include "flags/load.h"
#include "lib/errors/result.h"

namespace tq::flags {

inline constexpr char kAnnotationRequired[] = "cli-v2:required";
inline constexpr char kAnnotationSuggest[] = "autoprompt:suggest";
inline constexpr char kAnnotationEnum[] = "autoprompt:enum";

// Binds the fields of `view` (the view of `request`'s type, kept alive by the
// caller as long as the flags) on `fs`. `request` must stay in place until the
// load step has run. Failures (defects of the schema or view, never of user
// input): "internal: request must be a non-nil pointer", "map key must always
// be string", "--%s: unsupported map element kind: %s", "--%s: unsupported
// slice element kind: %s". Flags bound before a failure stay registered.
lib::errors::Result<FlagsLoad> BindFlags(cli::FlagSet* fs, google::protobuf::Message* request,
                                         const view::MessageView& view,
                                         const BindOptions& options = {});

// The same with the view of `request`'s type from options.views.
lib::errors::Result<FlagsLoad> BindFlags(cli::FlagSet* fs, google::protobuf::Message* request,
                                         const BindOptions& options = {});

}  // namespace tq::flags
