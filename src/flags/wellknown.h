// Plain typed flags for the well-known values: Duration, TimeOfDay, Timestamp
// and the scalar wrappers (the other value types take JSON-or-shorthand).
#pragma once

#include <google/protobuf/message.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/flag_set.h"
#include "flags/load.h"

namespace tq::flags {

// Stores a newly made value of the well-known type into its destination.
using WellKnownSetter =
    std::function<lib::errors::Error(std::unique_ptr<google::protobuf::Message>)>;

// Registers the flag `name` for a value of message type `type` when it is one
// of the table's types; nullopt (and nothing registered) otherwise. `current`
// (may be null) is the value shown as the default. The load step hands a new
// value to `set` when the flag was given and does nothing otherwise.
std::optional<LoadStep> BindWellKnown(cli::FlagSet* fs, const std::string& name,
                                      const std::string& help,
                                      const google::protobuf::Descriptor* type,
                                      const google::protobuf::Message* current,
                                      WellKnownSetter set);

}  // namespace tq::flags
