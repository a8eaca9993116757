// The root command "tq": the service roots, then the fixed children config, init, components,
// completion, auto-prompt, version and commandTree; and the once-only registration of what the
// hand-written command packages add to the generated trees.
#pragma once

#include <functional>
#include <memory>

#include "framework/command.h"
#include "framework/registry.h"

namespace tq::commands::roots {

// Makers of the fixed children that other parts of the program provide. A maker left empty
// gives a stand-in: a group node, or a leaf whose run reports that the command is not
// available yet.
struct FixedChildren {
  // Binds the global flags on the root.
  std::function<void(cli::FlagSet&)> global_flags;
  // The "config" group.
  std::function<framework::CommandPtr()> config;
  std::function<std::shared_ptr<framework::BindRunner>()> init;
  // The "components" group, given the root.
  std::function<framework::CommandPtr(framework::Command* root)> components;
  std::function<std::shared_ptr<framework::BindRunner>(framework::Command* root)> completion;
  // The "shell-init" command under "auto-prompt".
  std::function<framework::CommandPtr()> shell_init;
  std::function<std::shared_ptr<framework::BindRunner>()> version;
  // The service roots to build; empty: every one. Only for a command line that cannot reach the
  // others (no output differs).
  framework::RootFilter want_root;
};

// Registers, once per process, the injections of the hand-written command packages, the
// appliers of the extension points, the root-level injections and the root provider.
void RegisterGeneratedCommands();

// A new tree for one build; `deps` may be null (the first build of a run).
framework::CommandPtr NewPublicTQ(framework::Dependencies* deps, const FixedChildren& children);

// Appends the default-tree note to the long help of every service root whose default tree is
// v0 and that has no v1 child.
void AddLegacyCommandTreeHelp(framework::Command& root);

}  // namespace tq::commands::roots
