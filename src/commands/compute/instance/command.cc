#include "commands/compute/instance/command.h"

#include "cli/args.h"
#include "commands/compute/instance/metadata.h"
#include "commands/compute/instance/move.h"
#include "commands/compute/instance/simple_verbs.h"
#include "commands/compute/instance/update.h"

namespace tq::commands::compute::instance {

namespace {

constexpr char kArg[] = "<INSTANCE-NAME>|<INSTANCE-ID>";

enum class Positional { kAny, kNone, kAtMostOne };

struct Verb {
  std::string use;
  std::string short_help;
  Positional positional;
  RunnerFactory runner;
  std::vector<std::string> aliases = {};
  std::string read_rpc = {};
};

framework::CommandPtr Leaf(const Verb& verb) {
  auto cmd = std::make_shared<framework::Command>();
  cmd->use = verb.use;
  cmd->short_help = verb.short_help;
  cmd->aliases = verb.aliases;
  cmd->read_rpc = verb.read_rpc;
  switch (verb.positional) {
    case Positional::kAny:
      break;
    case Positional::kNone:
      cmd->args = cli::NoArgs;
      break;
    case Positional::kAtMostOne:
      cmd->args = cli::MaximumNArgs(1);
      break;
  }
  cmd->bind_runner = verb.runner();
  return cmd;
}

template <class R, class... A>
RunnerFactory Make(A... args) {
  return [=] { return std::make_shared<R>(args...); };
}

std::string One(const std::string& verb, const std::string& rest) {
  return verb + " " + kArg + " " + rest;
}

}  // namespace

framework::CommandPtr Command(const ExternalRunners& external) {
  auto ext = [&external](const std::string& verb) -> RunnerFactory {
    auto it = external.find(verb);
    return it == external.end() ? RunnerFactory() : it->second;
  };
  const std::string many = std::string(kArg) + " [" + kArg + "...]";
  const std::vector<Verb> verbs = {
      {"get " + many + " [--full] [Global Flags...]",
       "Show information about the specified virtual machine instance",
       Positional::kAny,
       Make<GetRunner>(),
       {"describe", "show"},
       "tarvon.rozuz.compute.v1.InstanceService.Get"},
      {"list [Flags...] [Global Flags...]",
       "List virtual machine instances",
       Positional::kNone,
       Make<ListRunner>(),
       {},
       "tarvon.rozuz.compute.v1.InstanceService.List"},
      {"create <INSTANCE-NAME> [Flags...] [Global Flags...]", "Create a virtual machine instance",
       Positional::kAtMostOne, ext("create")},
      {"create-with-container <INSTANCE-NAME> [Flags...] [Global Flags...]",
       "Create a virtual machine instance running Docker container", Positional::kAtMostOne,
       ext("create-with-container")},
      {One("update", "[Flags...] [Global Flags...]"),
       "Update the specified virtual machine instance", Positional::kAtMostOne,
       Make<UpdateRunner>()},
      {One("update-container", "[Flags...] [Global Flags...]"),
       "Update the specified virtual machine instance running Docker container",
       Positional::kAtMostOne, ext("update-container")},
      {One("add-metadata", "[Flags...] [Global Flags...]"),
       "Add or update metadata for the specified virtual machine instance", Positional::kAtMostOne,
       Make<MetadataRunner>(false)},
      {One("remove-metadata", "[Flags...] [Global Flags...]"),
       "Remove keys from metadata for the specified virtual machine instance",
       Positional::kAtMostOne, Make<MetadataRunner>(true)},
      {One("add-labels", "--labels KEY=VALUE[,KEY=VALUE...] [Flags...] [Global Flags...]"),
       "Add labels to specified virtual machine instance", Positional::kAtMostOne,
       Make<LabelsRunner>(InstanceSpec(), false)},
      {One("remove-labels", "--labels KEY,[KEY...] [Flags...] [Global Flags...]"),
       "Remove labels from specified virtual machine instance", Positional::kAtMostOne,
       Make<LabelsRunner>(InstanceSpec(), true)},
      {"delete " + many + " [Global Flags...]", "Delete the specified virtual machine instance",
       Positional::kAny, Make<DeleteRunner>(InstanceSpec())},
      {One("get-serial-port-output", "[Global Flags...]"),
       "Return the serial port output of the specified virtual machine instance",
       Positional::kAtMostOne, Make<SerialOutputRunner>()},
      {One("stop", "[Global Flags...]"), "Stop the specified virtual machine instance",
       Positional::kAtMostOne, Make<LifecycleRunner>(std::string("stop"))},
      {One("start", "[Global Flags...]"), "Start the specified virtual machine instance",
       Positional::kAtMostOne, Make<LifecycleRunner>(std::string("start"))},
      {One("restart", "[Global Flags...]"), "Restart the specified virtual machine instance",
       Positional::kAtMostOne, Make<LifecycleRunner>(std::string("restart"))},
      {One("simulate-maintenance-event", "[Flags...] [Global Flags...]"),
       "Simulate a maintenance event (maintenance policy must be set)", Positional::kAtMostOne,
       Make<LifecycleRunner>(std::string("simulate-maintenance-event"))},
      {One("attach-disk", "[Flags...] [Global Flags...]"),
       "Attach existing disk to the specified virtual machine instance", Positional::kAtMostOne,
       ext("attach-disk")},
      {One("detach-disk", "[Flags...] [Global Flags...]"),
       "Detach disk from the specified virtual machine instance", Positional::kAtMostOne,
       ext("detach-disk")},
      {One("attach-filesystem", "[Flags...] [Global Flags...]"),
       "Attach existing filesystem to the specified virtual machine instance",
       Positional::kAtMostOne, ext("attach-filesystem")},
      {One("detach-filesystem", "[Flags...] [Global Flags...]"),
       "Detach filesystem from the specified virtual machine instance", Positional::kAtMostOne,
       ext("detach-filesystem")},
      {One("update-network-interface", "[Flags...] [Global Flags...]"),
       "Update the specified network interface of virtual machine instance", Positional::kAtMostOne,
       ext("update-network-interface")},
      {One("attach-network-interface", "[Flags...] [Global Flags...]"),
       "Attach the specified network interface to the virtual machine instance",
       Positional::kAtMostOne, ext("attach-network-interface")},
      {One("detach-network-interface", "[Flags...] [Global Flags...]"),
       "Detach the specified network interface from the virtual machine instance",
       Positional::kAtMostOne, ext("detach-network-interface")},
      {One("add-one-to-one-nat", "[Flags...] [Global Flags...]"),
       "Add one-to-one NAT to the specified network interface of virtual machine instance",
       Positional::kAtMostOne, ext("add-one-to-one-nat")},
      {One("remove-one-to-one-nat", "[Flags...] [Global Flags...]"),
       "Remove one-to-one NAT to the specified network interface of virtual machine instance",
       Positional::kAtMostOne, ext("remove-one-to-one-nat")},
      {One("move", "[Global Flags...]"),
       "Move the specified virtual machine instance into the folder", Positional::kAtMostOne,
       Make<MoveRunner>()},
      {One("relocate", "[Global Flags...]"),
       "Relocate the specified virtual machine instance to the zone", Positional::kAtMostOne,
       Make<RelocateRunner>()},
      {One("list-operations", "[Flags...] [Global Flags...]"),
       "List operations for the specified instance", Positional::kAtMostOne,
       Make<OperationsRunner>(InstanceSpec())},
  };

  auto group = std::make_shared<framework::Command>();
  group->use = "instance";
  group->aliases = {"instances"};
  group->short_help = "Manage virtual machine instances";
  for (const Verb& verb : verbs) {
    if (verb.runner) group->sub_commands.push_back(Leaf(verb));
  }
  return group;
}

}  // namespace tq::commands::compute::instance
