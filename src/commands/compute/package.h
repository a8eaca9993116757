// The compute package's place in the command tree: what it adds to the compute `v0` tree.
#pragma once

namespace tq::commands::compute {

// Registers, once per process, the instance group (with its create, attach and network verbs),
// `ssh` with its certificate export, and `connect-to-serial-port` under the compute v0 tree.
void RegisterComputeCommands();

}  // namespace tq::commands::compute
