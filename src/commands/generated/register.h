// Hooks every embedded command set into the service roots: the version tree of each set takes
// the children of the set's group, built from the table on every tree build.
#pragma once

namespace tq::commands::generated {

// Once per process, before the first tree is built.
void RegisterGeneratedSets();

}  // namespace tq::commands::generated
