// The lookups of the instance argument of every instance verb.
#pragma once

#include "commands/kit/resource_arg.h"

namespace tq::commands::compute::helpers {

// GetInstanceRequest.instance_id by id; names reworded as "instance with name %q not found: %w".
kit::Lookup InstanceLookup();

}  // namespace tq::commands::compute::helpers
