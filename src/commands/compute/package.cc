#include "commands/compute/package.h"

#include <mutex>

#include "commands/compute/create/commands.h"
#include "commands/compute/instance/command.h"
#include "commands/compute/legacyoutput/runner.h"
#include "commands/compute/serial/serial_command.h"
#include "commands/compute/ssh/ssh_command.h"
#include "commands/roots/service_roots.h"
#include "lib/errors/client_error.h"
#include "output/legacy_output.h"

namespace tq::commands::compute {

using legacyoutput::WithLegacyOutput;

framework::CommandList Commands() {
  return {
      WithLegacyOutput(instance::Command(create::InstanceRunners())),
      WithLegacyOutput(serial::NewConnectToSerialPortCommand()),
      WithLegacyOutput(ssh::NewSshCommand()),
  };
}

namespace {

framework::CommandList InjectV0Commands(framework::CommandList commands) {
  for (framework::CommandPtr& cmd : Commands()) commands.push_back(std::move(cmd));
  return commands;
}

}  // namespace

void Inject() {
  static std::once_flag once;
  std::call_once(once, [] {
    output::RegisterLegacyEncoders();
    roots::TreeInjections("compute", "v0").Inject(InjectV0Commands);
    roots::RootLevelInjections().Inject(ApplyRootCompatibility);
  });
}

framework::CommandList ApplyRootCompatibility(framework::CommandList roots) {
  for (const framework::CommandPtr& root : roots) {
    if (root != nullptr && framework::CommandName(*root) == "compute") {
      RequireComputeCommand(*root, "tq compute");
    }
  }
  return roots;
}

void RequireComputeCommand(framework::Command& cmd, const std::string& path) {
  const std::string name = framework::CommandName(cmd);
  if (name == "compute" || name == "v0" || name == "instance") {
    cmd.bind_runner = std::make_shared<MissingComputeCommand>(path);
  }
  for (const framework::CommandPtr& child : cmd.sub_commands) {
    const std::string child_name = framework::CommandName(*child);
    if (child_name == "v0" || child_name == "instance") {
      RequireComputeCommand(*child, path + " " + child_name);
    }
  }
}

lib::errors::Result<framework::Value> MissingComputeCommand::Run(const framework::Context&,
                                                                 framework::Dependencies*,
                                                                 const std::vector<std::string>&) {
  const std::string placeholder = path_ == "tq compute" ? "<group|command>" : "<command>";
  return lib::errors::NewClientError(
      {"command name argument expected\nUsage:\n  " + path_ + " " + placeholder +
       " [optional flags]\n\nFor detailed information on this command and its flags, run:\n  " +
       path_ + " --help"});
}

}  // namespace tq::commands::compute
