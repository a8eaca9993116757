// The verbs of the instance group that live here, as runner factories for the group's
// constructor: create, create-with-container, update-container, attach-disk, detach-disk,
// attach-filesystem, detach-filesystem, update-network-interface, attach-network-interface,
// detach-network-interface, add-one-to-one-nat and remove-one-to-one-nat.
#pragma once

#include "commands/kit/verb.h"

namespace tq::commands::compute::create {

// Every factory makes a fresh runner.
kit::ExternalRunners InstanceRunners();

}  // namespace tq::commands::compute::create
