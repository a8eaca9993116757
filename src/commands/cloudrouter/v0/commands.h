// The older-style routing-instance tree (`tq cloudrouter v0 routing-instance ...`) as verb rows,
// printed with the tree's own tables.
#pragma once

#include "framework/command.h"

namespace tq::commands::cloudrouter::v0 {

// The routing-instance group with fresh runners and the older output.
framework::CommandPtr RoutingInstanceGroup();

// Appends the group to the tree v0 of `cloudrouter`, once per process.
void Inject();

}  // namespace tq::commands::cloudrouter::v0
