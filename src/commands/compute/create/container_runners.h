// create-with-container (instance create on a container-optimised image with a container
// declaration, compose file or declaration file in the metadata) and update-container (rewrites
// that metadata of an existing instance).
#pragma once

#include "commands/compute/create/container_flags.h"
#include "commands/compute/create/create_runner.h"
#include "commands/kit/resource_arg.h"
#include "commands/kit/verb.h"

namespace tq::commands::compute::create {

kit::Verb CreateWithContainerVerb();
kit::Verb UpdateContainerVerb();

}  // namespace tq::commands::compute::create
