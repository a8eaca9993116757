// The compute `instance` group of the v0 tree: its 28 verbs in their fixed order, with the
// syntax lines, help and argument limits of each. The verbs written elsewhere (create, disks,
// file systems, containers, network interfaces, NAT) come in as runner factories.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/command.h"

namespace tq::commands::compute::instance {

using RunnerFactory = std::function<std::shared_ptr<framework::BindRunner>()>;

// Runner factories keyed by verb ("create", "create-with-container", "update-container",
// "attach-disk", "detach-disk", "attach-filesystem", "detach-filesystem",
// "update-network-interface", "attach-network-interface", "detach-network-interface",
// "add-one-to-one-nat", "remove-one-to-one-nat"). A verb without a factory is left out.
using ExternalRunners = std::map<std::string, RunnerFactory, std::less<>>;

// The group with fresh runners.
framework::CommandPtr Command(const ExternalRunners& external = {});

}  // namespace tq::commands::compute::instance
