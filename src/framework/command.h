// The command node: a plain record that command packages fill in, turned once into the parser's
// command (ParserCommand) with every leaf bound to the per-command pipeline: prepare the command,
// run the runner, split operation and paged results, filter, encode, write.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "framework/context.h"
#include "framework/dependencies.h"
#include "framework/encoder.h"
#include "framework/value.h"
#include "lib/errors/result.h"

namespace tq::framework {

using lib::errors::Error;
using lib::errors::Result;

struct Command;
using CommandPtr = std::shared_ptr<Command>;
using CommandList = std::vector<CommandPtr>;

// Finishes reading a runner's flags once they are parsed.
using FlagsLoad = std::function<Error()>;
// A hook: the context, the node that defined it and the positional arguments.
using RunHook = std::function<Error(const Context&, Command&, const std::vector<std::string>&)>;
// Edits a list of commands: the unit of the injection lists.
using CustomCommandInjection = std::function<CommandList(CommandList)>;
using Stage = int;

// The runner of a leaf command.
class BindRunner {
 public:
  virtual ~BindRunner() = default;
  // Binds the runner's flags into the node's persistent flag set; may return a FlagsLoad.
  virtual Result<FlagsLoad> BindFlags(cli::FlagSet& flags, Dependencies* deps) = 0;
  virtual Error RegisterFlagCompletion(cli::Command& cmd, Dependencies* deps) = 0;
  // The command's work; an empty value prints nothing.
  virtual Result<Value> Run(const Context& ctx, Dependencies* deps,
                            const std::vector<std::string>& args) = 0;
};

struct Command : std::enable_shared_from_this<Command> {
  // The name, then placeholders of positional arguments.
  std::string use;
  std::vector<std::string> aliases;
  std::vector<std::string> suggest_for;
  std::string short_help;
  std::string long_help;
  std::string example;
  bool hidden = false;
  // Left out of the built tree with its subtree.
  bool unreleased = false;
  // Absent: any arguments.
  cli::PositionalArgs args;
  CommandList sub_commands;
  // On a service root: the version word of its default tree ("v0", "v1", "v1alpha").
  std::string main_command_tree;
  std::shared_ptr<framework::BindRunner> bind_runner;
  // Full gRPC method of the read call behind a hand-written get or list (for the agent).
  std::string read_rpc;
  // Binds flags on a node without runner; never together with bind_runner.
  std::function<void(cli::FlagSet&)> flag_binder;
  // The run's container; set on the root, handed down by the conversion. Not owned.
  Dependencies* deps = nullptr;
  RunHook persistent_pre_run;
  RunHook persistent_post_run;
  std::string bash_completion_function;
  std::string default_output_format;
  std::vector<Column> default_summary_columns;
  bool no_init_service = false;
  bool no_prepare_command = false;
  framework::Stage stage = 0;
  std::string deprecation_message;
  bool disable_flag_parsing = false;

  // The parser's command for this node, built with the whole subtree on the first call and
  // returned from the cache afterwards. `deps` must be set before the first call.
  std::shared_ptr<cli::Command> ParserCommand(const Context& ctx);

  // Converts this root, installs the help function and the help command, and executes `args`.
  // Returns a node whose cached parser command is the one that ran, and the parser's failure
  // as "execute command: %w". The root must be owned by a shared_ptr.
  std::pair<CommandPtr, Error> ExecuteC(const Context& ctx, const std::vector<std::string>& args);

  // Marks the version-tree children older than main_command_tree as legacy.
  void MarkLegacyCommandTrees();

  // The run of a leaf with a runner, and of a node without one.
  Error BindRunnerRun(const Context& ctx, cli::Command& cmd, const std::vector<std::string>& args);
  Error DefaultRun(cli::Command& cmd, const std::vector<std::string>& args);

 private:
  std::shared_ptr<cli::Command> command_;
  Context ctx_;
  // What the runner's BindFlags returned; run after the flags are parsed.
  FlagsLoad flags_load_;
  // Keeps the tree whose parser commands this node's cache holds.
  std::shared_ptr<const Command> keep_alive_;
};

// The number of a version word at the start of `text` ("v0" -> 0, "v12 x" -> 12); nullopt for
// anything else ("v1alpha", "v", "x1").
std::optional<uint64_t> CommandTreeNumber(std::string_view text);

// The commands named in `names`, in that order, then the others in their order.
CommandList ReorderSubCommands(const CommandList& commands, const std::vector<std::string>& names);

// The first word of a command's use line.
std::string CommandName(const Command& cmd);

// lib errors travel through the parser as the cause of its error.
cli::Error ToCliError(const Error& err);
Error FromCliError(const cli::Error& err);

}  // namespace tq::framework
