// The 53 service roots of tq as one table, and the generic builder of a root with its version
// trees: the commands of each tree come from the generated group of that version (when one is
// registered) and from the injections of the hand-written command packages.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/command.h"
#include "framework/registry.h"

namespace tq::commands::roots {

using framework::CommandList;
using framework::CommandPtr;

// One version tree of a service.
struct VersionTree {
  std::string version;    // "v0", "v1", "v1alpha", "v2"
  std::string help;       // short and long help; empty: the root's short help
  std::string long_help;  // when it differs from `help`
  int stage = 2;
};

struct ServiceRoot {
  std::string word;
  std::vector<std::string> aliases;
  std::string short_help;
  std::string long_help;  // empty: the short help
  std::string main_tree;
  std::vector<VersionTree> trees;  // in the order v0, v1, v1alpha, v2
  int stage = 2;
};

// The roots in the order in which tq lists them.
const std::vector<ServiceRoot>& ServiceRoots();
// The row of a command word; null when there is none.
const ServiceRoot* FindServiceRoot(std::string_view word);

// The injection list of a service root, and of one of its version trees; an unknown service or
// version is a programming error.
framework::InjectionList& RootInjections(std::string_view service);
framework::InjectionList& TreeInjections(std::string_view service, std::string_view version);

// The generated command group of a service's API version: the provider builds the group node,
// whose children the version tree takes after the group's own injection list has run.
using GroupProvider = std::function<CommandPtr()>;
void RegisterGeneratedGroup(std::string_view service, std::string_view version,
                            GroupProvider provider);
framework::InjectionList& GeneratedGroupInjections(std::string_view service,
                                                   std::string_view version);

// A new version-tree node and a new service root (its trees, then the default tree's commands
// once more, then the root's injections).
CommandPtr BuildVersionTree(const ServiceRoot& root, const VersionTree& tree);
CommandPtr BuildServiceRoot(const ServiceRoot& root);

// The root-level injection list, applied to the list of all service roots.
framework::InjectionList& RootLevelInjections();
// Every service root, in table order, after the root-level injections.
// The service roots `want` names (empty: all), then the root-level injections.
CommandList BuildRootCommands(const framework::RootFilter& want = {});

}  // namespace tq::commands::roots
