// A command of the tree: its texts and switches, its flags (own, persistent, inherited), its
// hooks, and the execution of an argument list from the root: find the command the words name,
// parse its flags, check the positional arguments, run the hooks in order.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/error.h"
#include "cli/flag_set.h"
#include "cli/shell_comp.h"

namespace tq::cli {

class Command;

using Args = std::vector<std::string>;
// A hook or the run of a command; gets the command that runs and its positional arguments.
using RunFunc = std::function<Error(Command& cmd, const Args& args)>;
// A positional-argument check (see args.h for the standard ones).
using PositionalArgs = std::function<Error(Command& cmd, const Args& args)>;

// What a command is: texts, switches and hooks. Passive data, read by the parser.
struct CommandSpec {
  // The name as first word, then argument placeholders: "get <ID>".
  std::string use;
  std::vector<std::string> aliases;
  // Words for which "Did you mean this?" proposes this command.
  std::vector<std::string> suggest_for;
  std::string short_help;
  std::string long_help;
  std::string example;
  // Candidates for the first positional argument (each may carry "\t" and a description).
  std::vector<std::string> valid_args;
  // Completion of positional arguments.
  CompletionFunc valid_args_function;
  // Absent: any arguments, except that a root with children refuses an unknown first word.
  PositionalArgs args;
  std::vector<std::string> arg_aliases;
  // Extra shell code for completion scripts; kept for the script generators.
  std::string bash_completion_function;
  // When set, running the command prints "Command \"x\" is deprecated, <text>".
  std::string deprecated;
  std::map<std::string, std::string> annotations;

  // Hooks, in the order they run: the nearest persistent pre-run of the command or its
  // ancestors, pre-run, (required-flag check), run, post-run, the nearest persistent post-run.
  RunFunc persistent_pre_run;
  RunFunc pre_run;
  RunFunc run;  // a command without run is a group: running it shows its help
  RunFunc post_run;
  RunFunc persistent_post_run;

  bool hidden = false;
  // Do not print errors (checked on the command that failed and on the root).
  bool silence_errors = false;
  // Do not print the usage after an error (same rule).
  bool silence_usage = false;
  // Hand every argument, flags included, to the command unparsed.
  bool disable_flag_parsing = false;
  // Do not append " [flags]" to the use line.
  bool disable_flags_in_use_line = false;
  bool disable_suggestions = false;
  int suggestions_minimum_distance = 2;
  // Parse the flags of each command on the way down (Traverse) instead of the last one only.
  bool traverse_children = false;
  // Tolerate unknown flags on this command.
  bool allow_unknown_flags = false;
};

// Where a command writes; streams left null fall back to the ones given to ExecuteC, then to a
// stream that discards.
struct Streams {
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
};

class Command {
 public:
  using HelpFunc = std::function<void(Command& cmd, const Args& args)>;
  using UsageFunc = std::function<Error(Command& cmd)>;
  using FlagErrorFunc = std::function<Error(Command& cmd, Error err)>;

  explicit Command(CommandSpec spec);
  static std::shared_ptr<Command> New(CommandSpec spec) {
    return std::make_shared<Command>(std::move(spec));
  }
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  CommandSpec& spec() { return spec_; }
  const CommandSpec& spec() const { return spec_; }

  // --- tree ---
  void AddCommand(std::shared_ptr<Command> child);
  void RemoveCommand(const Command* child);
  // Children in the order they were added.
  const std::vector<std::shared_ptr<Command>>& Commands() const { return commands_; }
  Command* Parent() const { return parent_; }
  bool HasParent() const { return parent_ != nullptr; }
  Command* Root();
  bool HasSubCommands() const { return !commands_.empty(); }
  bool HasAvailableSubCommands() const;

  // --- names ---
  // The first word of the use line.
  std::string Name() const;
  bool HasAlias(std::string_view word) const;
  // The names from the root down, joined by blanks: "tq compute instance".
  std::string CommandPath() const;
  // The parent's path and the use line, with " [flags]" unless disabled.
  std::string UseLine();
  // The word the command was reached by (a name or an alias) in the current execution.
  std::string CalledAs() const;
  std::string NameAndAliases() const;
  // The width of the name column in child listings: the longest child name, at least 11.
  int NamePadding() const;
  int CommandPathPadding() const;
  bool Runnable() const { return static_cast<bool>(spec_.run); }
  // Not hidden, not deprecated, not the help command, and runnable or with available children.
  bool IsAvailableCommand() const;
  bool IsAdditionalHelpTopicCommand() const;
  bool HasHelpSubCommands() const;

  // --- flags ---
  // Defines the command's own flags when they are first needed (parsing, help, completion,
  // lookups), so that building a large tree costs nothing for the commands a run never reaches.
  // Runs at most once; `binder` may use the flag sets.
  void SetFlagBinder(std::function<void(Command&)> binder) { flag_binder_ = std::move(binder); }
  // All flags the command parses: its own, its persistent ones and those of its ancestors.
  FlagSet& Flags();
  // Flags defined here that descendants inherit.
  FlagSet& PersistentFlags();
  // Flags defined on this command (persistent or not), also those shadowing an ancestor's.
  FlagSet& LocalFlags();
  // Persistent flags of the ancestors that this command does not shadow.
  FlagSet& InheritedFlags();
  FlagSet& NonInheritedFlags() { return LocalFlags(); }
  // Local flags that are not persistent.
  std::unique_ptr<FlagSet> LocalNonPersistentFlags();
  // A flag by name among Flags(), then the persistent flags here and above.
  Flag* LookupFlag(std::string_view name);
  bool HasAvailableFlags();
  bool HasAvailableLocalFlags();
  bool HasAvailableInheritedFlags();
  // Merges the persistent flags of the command and its ancestors into Flags().
  void MergePersistentFlags();
  // Parses `args` with Flags(); deprecation warnings go to the error stream.
  Error ParseFlags(const Args& args);

  // Annotations read by the parser and the completion scripts.
  Error MarkFlagRequired(std::string_view name);
  Error MarkPersistentFlagRequired(std::string_view name);
  Error MarkFlagFilename(std::string_view name, std::vector<std::string> extensions);
  Error MarkPersistentFlagFilename(std::string_view name, std::vector<std::string> extensions);
  Error MarkFlagDirname(std::string_view name);
  Error MarkPersistentFlagDirname(std::string_view name);
  // Completion of one flag's values; fails when the flag does not exist or has one already.
  Error RegisterFlagCompletionFunc(std::string_view name, CompletionFunc fn);

  // --- lookup ---
  struct Found {
    Command* command = nullptr;  // the deepest command the words name (at worst this one)
    Args args;                   // the arguments without the words that named commands
    Error error;
  };
  // Walks the words (skipping flags and their values) down the children.
  Found Find(const Args& args);
  // Like Find, but parses the flags met on each level with that level's command.
  Found Traverse(const Args& args);
  // "\n\nDid you mean this?\n\tname\n" for close command names, or "".
  std::string FindSuggestions(std::string_view arg);
  std::vector<std::string> SuggestionsFor(std::string_view typed);

  // --- execution ---
  struct Executed {
    Command* command = nullptr;  // the command that ran (or failed)
    Error error;
  };
  // Executes `args` from the root (also when called on a child).
  Executed ExecuteC(const Args& args, const Streams& streams);
  Error ValidateArgs(const Args& args);
  Error ValidateRequiredFlags();

  // --- output ---
  void SetOut(std::ostream* out) { out_ = out; }
  void SetErr(std::ostream* err) { err_ = err; }
  void SetIn(std::istream* in) { in_ = in; }
  std::ostream& OutOrStdout();
  std::ostream& OutOrStderr();
  std::ostream& ErrOrStderr();
  std::istream& InOrStdin();
  // Text before an error the parser prints itself ("Error:").
  void SetErrPrefix(std::string prefix) { err_prefix_ = std::move(prefix); }
  std::string ErrPrefix() const;

  // --- help ---
  void SetHelpFunc(HelpFunc fn) { help_func_ = std::move(fn); }
  HelpFunc GetHelpFunc();
  void SetUsageFunc(UsageFunc fn) { usage_func_ = std::move(fn); }
  UsageFunc GetUsageFunc();
  void SetFlagErrorFunc(FlagErrorFunc fn) { flag_error_func_ = std::move(fn); }
  FlagErrorFunc GetFlagErrorFunc();
  // Replaces the "help" command that executing a command with children adds.
  void SetHelpCommand(std::shared_ptr<Command> cmd) { help_command_ = std::move(cmd); }
  Command* HelpCommand() const { return help_command_.get(); }
  void InitDefaultHelpCmd();
  // Adds -h/--help to Flags() unless a flag named help exists.
  void InitDefaultHelpFlag();
  // Shows the help through the help function.
  void Help();
  // Writes the usage through the usage function.
  Error Usage();
  std::string UsageString();
  // The parser's own texts, used when no function replaces them.
  std::string DefaultUsageText();
  std::string DefaultHelpText();

 private:
  void UpdateParentsPflags();
  Command* FindNext(std::string_view next);
  Args ArgsMinusFirstX(const Args& args, std::string_view x);
  Error Execute(const Args& args);
  std::ostream* OutWriter() const;
  std::ostream* ErrWriter() const;
  std::istream* InReader() const;
  void InitCompleteCmd(const Args& args);

  CommandSpec spec_;
  Command* parent_ = nullptr;
  std::vector<std::shared_ptr<Command>> commands_;
  size_t commands_max_use_len_ = 0;
  size_t commands_max_command_path_len_ = 0;
  size_t commands_max_name_len_ = 0;

  void BindFlagsOnce();

  std::function<void(Command&)> flag_binder_;
  std::unique_ptr<FlagSet> flags_;
  std::unique_ptr<FlagSet> pflags_;
  std::unique_ptr<FlagSet> lflags_;
  std::unique_ptr<FlagSet> iflags_;
  std::unique_ptr<FlagSet> parents_pflags_;
  std::ostringstream flag_error_buf_;

  std::ostream* out_ = nullptr;
  std::ostream* err_ = nullptr;
  std::istream* in_ = nullptr;
  Streams exec_streams_;  // on the root, during ExecuteC
  std::string err_prefix_;

  HelpFunc help_func_;
  UsageFunc usage_func_;
  FlagErrorFunc flag_error_func_;
  std::shared_ptr<Command> help_command_;
  std::shared_ptr<Command> complete_command_;  // kept alive while it runs

  bool called_ = false;
  std::string called_as_;
};

}  // namespace tq::cli
