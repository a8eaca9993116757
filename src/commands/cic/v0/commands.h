// The older-style interconnect tree (`tq cic v0 ...`): partners, points of presence, trunk,
// private and public connections as verb rows, printed with the tree's own tables.
#pragma once

#include "framework/command.h"

namespace tq::commands::cic::v0 {

// The five groups in their order, each with fresh runners and the older output.
framework::CommandList Groups();

// Appends the groups to the tree v0 of `cic`, once per process.
void Inject();

}  // namespace tq::commands::cic::v0
