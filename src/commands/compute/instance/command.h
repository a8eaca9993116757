// The compute `instance` group of the v0 tree: its 28 verbs in their fixed order, as verb rows.
// The verbs written in compute/create (create, disks, file systems, containers, network
// interfaces, NAT) come in as runner factories.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "commands/compute/helpers/instance_lookup.h"
#include "commands/kit/verb.h"
#include "framework/command.h"

namespace tq::commands::compute::instance {

// The instance reference of the instance verbs: "instance", "Instance id." / "Instance name.",
// instance_id, the instance lookups.
using helpers::InstanceSpec;

// The group with fresh runners; `external` holds the runners of the verbs written in
// compute/create ("create", "create-with-container", "update-container", "attach-disk",
// "detach-disk", "attach-filesystem", "detach-filesystem", "update-network-interface",
// "attach-network-interface", "detach-network-interface", "add-one-to-one-nat",
// "remove-one-to-one-nat"). A verb without a runner is left out.
framework::CommandPtr Command(const kit::ExternalRunners& external = {});

}  // namespace tq::commands::compute::instance
