// The small injections that the registration installs itself: halvard's help texts and hidden
// v1 tree, the hidden connection-manager root, and the managed-service roots kept present.
#pragma once

#include "framework/command.h"

namespace tq::commands::roots {

// Hides every node named "v1" and sets the help of five halvard groups, at any depth.
framework::CommandList HideDefaultVersionAlias(framework::CommandList commands);
// Hides the root whose use is "connection-manager".
framework::CommandList HideRoot(framework::CommandList commands);
// Makes sure the twelve managed-database and data-platform roots are present with their aliases.
framework::CommandList ApplyRootCommands(framework::CommandList commands);

}  // namespace tq::commands::roots
