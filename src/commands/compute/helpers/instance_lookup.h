// The lookups of the instance argument of every instance verb.
#pragma once

#include "commands/kit/resource_arg.h"
#include "commands/kit/verb.h"

namespace tq::commands::compute::helpers {

// GetInstanceRequest.instance_id by id; names reworded as "instance with name %q not found: %w".
kit::Lookup InstanceLookup();

// The instance a verb names by --id, --name or a positional value.
kit::ResourceSpec InstanceSpec();

}  // namespace tq::commands::compute::helpers
