#include "commands/roots/public_tq.h"

#include <mutex>

#include "cli/args.h"
#include "commands/roots/fixed_injections.h"
#include "commands/roots/service_roots.h"
#include "framework/runner_traits.h"
#include "framework/clierrors.h"
#include "framework/command_tree_printer.h"
#include "framework/registry.h"

namespace tq::commands::roots {
namespace {

using framework::Command;
using framework::CommandPtr;

constexpr char kBinName[] = "tq";

// Stands in for a runner that another part of the program provides.
class PendingRunner : public framework::BindRunner {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet&,
                                                      framework::Dependencies*) override {
    return framework::FlagsLoad();
  }
  lib::errors::Error RegisterFlagCompletion(cli::Command&, framework::Dependencies*) override {
    return {};
  }
  lib::errors::Result<framework::Value> Run(const framework::Context&, framework::Dependencies*,
                                            const std::vector<std::string>&) override {
    return framework::Newf("this command is not available in this build");
  }
};

// The init wizard talks to a person: front ends that cannot give it a terminal say so.
class PendingInitRunner final : public PendingRunner, public framework::InteractionRequirement {
 public:
  bool RequiresInteraction() const override { return true; }
};

CommandPtr NewNode(std::string use, std::string short_help) {
  auto node = std::make_shared<Command>();
  node->use = std::move(use);
  node->short_help = std::move(short_help);
  return node;
}

// The first child named or aliased `word`.
Command* FindSubcommand(Command& node, std::string_view word) {
  for (const CommandPtr& child : node.sub_commands) {
    if (framework::CommandName(*child) == word) return child.get();
    for (const std::string& alias : child->aliases) {
      if (alias == word) return child.get();
    }
  }
  return nullptr;
}

}  // namespace

void RegisterGeneratedCommands() {
  static std::once_flag halvard_once;
  std::call_once(halvard_once, [] { RootInjections("halvard").Inject(HideDefaultVersionAlias); });

  static std::once_flag once;
  std::call_once(once, [] {
    // 1. The hand-written command packages register their injections here, in a fixed order,
    //    as they join the program.
    // 2. The generated v1 groups that carry extension points apply them.
    GeneratedGroupInjections("cic", "v1").Inject(framework::ApplyCIC);
    GeneratedGroupInjections("cloudrouter", "v1").Inject(framework::ApplyRozuzRouter);
    GeneratedGroupInjections("rozuz-registry", "v1").Inject(framework::ApplyRozuzRegistry);
    GeneratedGroupInjections("adviser", "v1").Inject(framework::ApplyAdviser);
    // 3. Root-level injections.
    RootLevelInjections().Inject(ApplyRootCommands);
    RootLevelInjections().Inject(HideRoot);
    // 4. The provider of the service roots.
    framework::RegisterRootProvider(
        [](const framework::RootFilter& want) { return BuildRootCommands(want); });
  });
}

void AddLegacyCommandTreeHelp(Command& root) {
  const std::string root_name = framework::CommandName(root);
  for (const CommandPtr& child : root.sub_commands) {
    if (child->main_command_tree != "v0" || FindSubcommand(*child, "v1") != nullptr) continue;
    if (child->long_help.empty()) child->long_help = child->short_help;
    const std::string name = framework::CommandName(*child);
    child->long_help += "\n\nCommand tree v0 is the default. Run `" + root_name + " " + name +
                        " <command>` or `" + root_name + " " + name + " v0 <command>`.";
  }
}

CommandPtr NewPublicTQ(framework::Dependencies* deps, const FixedChildren& fixed) {
  RegisterGeneratedCommands();

  CommandPtr root = NewNode(kBinName, "Tarvon Rozuz Command Line Interface");
  root->long_help = "Command line interface helps you interact with Tarvon Rozuz services.";
  root->flag_binder = fixed.global_flags;
  root->deps = deps;
  root->bash_completion_function =
      "\nif ! type -t _get_comp_words_by_ref >/dev/null 2>/dev/null ; then\n    return\nfi\n";
  root->sub_commands = framework::RootCommands(fixed.want_root);

  CommandPtr config = fixed.config ? fixed.config() : NewNode("config", "");

  CommandPtr init = NewNode("init", "CLI initialization");
  init->args = cli::NoArgs;
  init->no_init_service = true;
  init->no_prepare_command = true;
  init->bind_runner = fixed.init ? fixed.init() : std::make_shared<PendingInitRunner>();

  CommandPtr components =
      fixed.components ? fixed.components(root.get()) : NewNode("components", "");
  components->no_prepare_command = true;

  CommandPtr completion =
      NewNode("completion <SHELL> [--without-desc]", "Output shell completion code");
  completion->hidden = true;
  completion->no_init_service = true;
  // Commands that never read the folder id do not ask the metadata service for it.
  completion->no_prepare_command = true;
  completion->args = cli::ExactArgs(1);
  completion->bind_runner =
      fixed.completion ? fixed.completion(root.get()) : std::make_shared<PendingRunner>();

  CommandPtr auto_prompt = NewNode("auto-prompt", "Interactive auto-prompt mode helpers");
  auto_prompt->no_prepare_command = true;
  auto_prompt->sub_commands = {fixed.shell_init ? fixed.shell_init() : NewNode("shell-init", "")};

  CommandPtr version = NewNode("version", "");
  version->no_init_service = true;
  version->no_prepare_command = true;
  version->args = cli::NoArgs;
  version->bind_runner = fixed.version ? fixed.version() : std::make_shared<PendingRunner>();

  CommandPtr tree = NewNode("commandTree", "Prints command tree.");
  tree->hidden = true;
  tree->args = cli::NoArgs;
  tree->bind_runner = std::make_shared<framework::CMDTree>(root.get());

  for (CommandPtr child : {config, init, components, completion, auto_prompt, version, tree}) {
    root->sub_commands.push_back(std::move(child));
  }
  AddLegacyCommandTreeHelp(*root);
  return root;
}

}  // namespace tq::commands::roots
