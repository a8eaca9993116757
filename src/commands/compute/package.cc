#include "commands/compute/package.h"

#include <mutex>

#include "commands/compute/create/commands.h"
#include "commands/compute/instance/command.h"
#include "commands/compute/serial/serial_command.h"
#include "commands/compute/ssh/ssh_command.h"
#include "commands/roots/service_roots.h"

namespace tq::commands::compute {

void RegisterComputeCommands() {
  static std::once_flag once;
  std::call_once(once, [] {
    instance::RegisterInstanceCommands(create::InstanceRunners());
    roots::TreeInjections("compute", "v0").Inject([](framework::CommandList commands) {
      commands.push_back(ssh::NewSshCommand());
      commands.push_back(serial::NewConnectToSerialPortCommand());
      return commands;
    });
  });
}

}  // namespace tq::commands::compute
