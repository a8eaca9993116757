#include "commands/compute/create/commands.h"

#include <memory>

#include "commands/compute/create/attach_runners.h"
#include "commands/compute/create/container_runners.h"
#include "commands/compute/create/create_runner.h"
#include "commands/compute/create/interface_runners.h"

namespace tq::commands::compute::create {

kit::ExternalRunners InstanceRunners() {
  return {
      {"create", [] { return kit::RunnerOf(CreateVerb()); }},
      {"create-with-container", [] { return kit::RunnerOf(CreateWithContainerVerb()); }},
      {"update-container", [] { return kit::RunnerOf(UpdateContainerVerb()); }},
      {"attach-disk", [] { return kit::RunnerOf(DiskVerb(true)); }},
      {"detach-disk", [] { return kit::RunnerOf(DiskVerb(false)); }},
      {"attach-filesystem", [] { return kit::RunnerOf(FilesystemVerb(true)); }},
      {"detach-filesystem", [] { return kit::RunnerOf(FilesystemVerb(false)); }},
      {"update-network-interface", [] { return kit::RunnerOf(InterfaceVerb("update")); }},
      {"attach-network-interface", [] { return kit::RunnerOf(InterfaceVerb("attach")); }},
      {"detach-network-interface", [] { return kit::RunnerOf(InterfaceVerb("detach")); }},
      {"add-one-to-one-nat", [] { return kit::RunnerOf(NatVerb(false)); }},
      {"remove-one-to-one-nat", [] { return kit::RunnerOf(NatVerb(true)); }},
  };
}

}  // namespace tq::commands::compute::create
