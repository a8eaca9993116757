// A oneof group as one independent flag per member; the load step checks
// that at most one member was given and sets it.
#pragma once

#include <google/protobuf/message.h>

#include "cli/flag_set.h"
#include "flags/load.h"
#include "lib/errors/result.h"

namespace tq::flags {

// `group` is the oneof pseudo-field of `view` (the view of `request`). Load
// step errors: "flags are mutually exclusive: --a, --b" (every member of the
// group); an integer member beyond its field's width is refused with the
// parser's "value out of range" text. Members of enum and message types
// (other than the well-known values) take JSON or shorthand.
lib::errors::Result<LoadStep> BindOneof(cli::FlagSet* fs, google::protobuf::Message* request,
                                        const view::MessageView& view, const view::FieldView& group,
                                        const BindOptions& options);

}  // namespace tq::flags
