#include "framework/command.h"

#include <map>
#include <sstream>

#include "framework/clierrors.h"
#include "framework/deprecation.h"
#include "framework/help.h"
#include "lib/errors/panic.h"
#include "lib/errors/sdk_errors.h"

namespace tq::framework {
namespace {

using lib::errors::Errorf;

constexpr char kLegacyPrefix[] = "(legacy command tree) ";

std::string JoinWords(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += " ";
    out += words[i];
  }
  return out;
}

// "tarvon.rozuz.compute.v1.InstanceService.Get" names the service
// "tarvon.rozuz.compute.v1.InstanceService".
std::string ServiceOfMethod(const std::string& method) {
  size_t dot = method.rfind('.');
  return dot == std::string::npos ? method : method.substr(0, dot);
}

}  // namespace

cli::Error ToCliError(const Error& err) {
  if (!err) return cli::Error();
  return cli::Error::Failure(err.Text(), err);
}

Error FromCliError(const cli::Error& err) {
  if (err.ok()) return {};
  if (const auto* inner = std::any_cast<Error>(&err.cause())) {
    if (*inner) return *inner;
  }
  return lib::errors::New(err.message());
}

std::string CommandName(const Command& cmd) { return cmd.use.substr(0, cmd.use.find(' ')); }

std::optional<uint64_t> CommandTreeNumber(std::string_view text) {
  std::string_view word = text.substr(0, text.find(' '));
  if (word.size() < 2 || word[0] != 'v') return std::nullopt;
  uint64_t n = 0;
  for (char c : word.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

void Command::MarkLegacyCommandTrees() {
  std::optional<uint64_t> main = CommandTreeNumber(main_command_tree);
  if (!main) return;
  for (const CommandPtr& child : sub_commands) {
    std::optional<uint64_t> number = CommandTreeNumber(child->use);
    if (!number) continue;
    if (child->short_help.starts_with(kLegacyPrefix)) {
      child->short_help = child->short_help.substr(sizeof(kLegacyPrefix) - 1);
    }
    if (*number < *main) child->short_help = kLegacyPrefix + child->short_help;
  }
}

CommandList ReorderSubCommands(const CommandList& commands, const std::vector<std::string>& names) {
  if (commands.empty() || names.empty()) return commands;
  std::map<std::string, CommandPtr, std::less<>> by_name;
  for (const CommandPtr& cmd : commands) by_name[CommandName(*cmd)] = cmd;
  CommandList out;
  std::map<std::string, bool, std::less<>> named;
  for (const std::string& name : names) {
    named[name] = true;
    auto it = by_name.find(name);
    if (it != by_name.end()) out.push_back(it->second);
  }
  for (const CommandPtr& cmd : commands) {
    if (!named.contains(CommandName(*cmd))) out.push_back(cmd);
  }
  return out;
}

std::shared_ptr<cli::Command> Command::ParserCommand(const Context& ctx) {
  if (command_) return command_;
  ctx_ = ctx;

  cli::CommandSpec spec;
  spec.use = use;
  spec.aliases = aliases;
  spec.suggest_for = suggest_for;
  spec.short_help = short_help;
  spec.long_help = long_help;
  spec.example = example;
  spec.hidden = hidden;
  spec.bash_completion_function = bash_completion_function;
  spec.disable_flag_parsing = disable_flag_parsing;
  // Every failure reaches the caller and is printed in the error layout.
  spec.silence_errors = true;
  spec.silence_usage = true;
  spec.disable_flags_in_use_line = true;
  command_ = cli::Command::New(std::move(spec));
  cli::Command& cmd = *command_;
  cmd.Flags().SetSortFlags(false);
  cmd.PersistentFlags().SetSortFlags(false);
  cmd.InheritedFlags().SetSortFlags(false);

  cmd.spec().args = [this](cli::Command& c, const cli::Args& a) -> cli::Error {
    if (!args) return cli::Error();
    cli::Error err = args(c, a);
    if (err.ok()) return err;
    return ToCliError(
        Newf("%s\n\nUsage: %s\nFor detailed information on this command and its flags, run: "
             "%s --help",
             err.message(), c.UseLine(), c.CommandPath()));
  };

  if (deps != nullptr) {
    cmd.SetOut(&deps->Stdout());
    cmd.SetErr(&deps->Stderr());
  }

  if (persistent_pre_run) {
    cmd.spec().persistent_pre_run = [this](cli::Command&, const cli::Args& a) {
      return ToCliError(persistent_pre_run(ctx_, *this, a));
    };
  }
  if (persistent_post_run) {
    cmd.spec().persistent_post_run = [this](cli::Command&, const cli::Args& a) {
      return ToCliError(persistent_post_run(ctx_, *this, a));
    };
  }

  if (bind_runner && flag_binder) {
    lib::errors::Panic("BindRunner cannot be set alongside FlagBinder");
  }
  if (flag_binder) flag_binder(cmd.PersistentFlags());

  cmd.spec().pre_run = [this](cli::Command& c, const cli::Args&) {
    if (!deprecation_message.empty() && deps != nullptr) {
      ShowDeprecationWarning(*deps, c.CommandPath(), deprecation_message);
    }
    c.Flags();  // the runner's flags are bound by now
    if (flags_load_) return ToCliError(flags_load_());
    return cli::Error();
  };

  if (bind_runner) {
    cmd.spec().run = [this](cli::Command& c, const cli::Args& a) {
      return ToCliError(BindRunnerRun(ctx_, c, a));
    };
    // A leaf's flags are bound when the parser, help or completion first needs them: a run
    // converts whole subtrees but reaches one leaf.
    cmd.SetFlagBinder([this](cli::Command& c) {
      Result<FlagsLoad> load = bind_runner->BindFlags(c.PersistentFlags(), deps);
      if (!load.ok()) lib::errors::Panic(load.error());
      flags_load_ = *load;
      if (Error err = bind_runner->RegisterFlagCompletion(c, deps)) lib::errors::Panic(err);
      ChangeTypeNameFlags(c);
    });
  } else {
    cmd.spec().run = [this](cli::Command& c, const cli::Args& a) {
      if (Error err = DefaultRun(c, a)) return ToCliError(err);
      return cli::Error::HelpRequested();
    };
    cmd.spec().allow_unknown_flags = true;
  }

  if (!bind_runner) ChangeTypeNameFlags(cmd);
  MarkLegacyCommandTrees();

  for (const CommandPtr& child : sub_commands) {
    if (child->unreleased) continue;
    child->deps = deps;
    if (!deprecation_message.empty() && child->deprecation_message.empty()) {
      child->deprecation_message = deprecation_message;
    }
    if (no_init_service) child->no_init_service = true;
    if (no_prepare_command) child->no_prepare_command = true;
    cmd.AddCommand(child->ParserCommand(ctx));
  }
  return command_;
}

Error Command::DefaultRun(cli::Command& cmd, const std::vector<std::string>& args) {
  if (!args.empty()) {
    return Newf("Unknown command '%s'\nSee '%s -h' for help and examples.", JoinWords(args),
                cmd.CommandPath());
  }
  return {};
}

Error Command::BindRunnerRun(const Context& ctx, cli::Command&,
                             const std::vector<std::string>& args) {
  if (!no_prepare_command && deps != nullptr) {
    if (Error err = deps->PrepareCommand(ctx)) return err;
  }
  Result<Value> result = bind_runner->Run(ctx, deps, args);
  if (!result.ok()) {
    Error err = result.error();
    if (auto missing = lib::errors::As<lib::errors::EndpointNotFoundError>(err)) {
      if (deps != nullptr && deps->Logger() != nullptr) deps->Logger()->Error(err.Text());
      return Errorf("endpoint not available: %w",
                    Newf("Service '%v' required for this command group, but it is not "
                         "available in your Rozuz region.",
                         ServiceOfMethod(missing->method())));
    }
    err = GlobalFlag(err);
    if (!lib::errors::As<lib::errors::ClientError>(err)) err = NewRpcError(err);
    return Errorf("run command: %w", err);
  }
  Value value = std::move(result).value();
  if (!value.has_value() || deps == nullptr) return {};

  std::shared_ptr<const OperationMetadata> metadata;
  bool is_operation = false;
  std::string next_page_token;
  if (auto* op = std::any_cast<OperationResult>(&value)) {
    is_operation = true;
    metadata = op->metadata;
    Value response = op->response;
    value = response.has_value() ? response : Value(metadata);
  } else if (auto* page = std::any_cast<std::shared_ptr<const IteratorResultLike>>(&value)) {
    if (*page != nullptr) {
      next_page_token = (*page)->GetNextPageToken();
      value = (*page)->PrintedItems();
    }
  }

  Result<Value> filtered = deps->Filter(ctx, value);
  if (!filtered.ok()) return Errorf("filter output: %w", filtered.error());

  std::string buffer;
  if (deps->PrintMetadata() && is_operation) {
    auto bytes = deps->Encode(ctx, Value(metadata), default_output_format, default_summary_columns);
    if (!bytes.ok()) return Errorf("encode metadata: %w", bytes.error());
    buffer += *bytes + "\n";
  }
  auto bytes = deps->Encode(ctx, *filtered, default_output_format, default_summary_columns);
  if (!bytes.ok()) return Errorf("encode response: %w", bytes.error());
  buffer += *bytes;
  if (!next_page_token.empty()) buffer += "\nNext page token: " + next_page_token;

  std::ostream& out = deps->Stdout();
  out << buffer;
  out.flush();
  if (!out) {
    out.clear();
    return lib::errors::ClientWithMessage(lib::errors::New("short write"), "output write failed");
  }
  return {};
}

std::pair<CommandPtr, Error> Command::ExecuteC(const Context& ctx,
                                               const std::vector<std::string>& args) {
  std::shared_ptr<cli::Command> root = ParserCommand(ctx);
  std::shared_ptr<Help> help = NewHelp(root.get(), deps);
  root->SetHelpFunc([help](cli::Command& c, const cli::Args& a) { help->HelpFunc(c, a); });
  // A root executed again gets a fresh help command in place of the old one.
  if (root->HelpCommand() != nullptr) root->RemoveCommand(root->HelpCommand());
  root->SetHelpCommand(MakeHelpCommand(root.get(), help));

  cli::Streams streams;
  if (deps != nullptr) {
    streams.out = &deps->Stdout();
    streams.err = &deps->Stderr();
  }
  cli::Command::Executed executed = root->ExecuteC(args, streams);

  // The node of the command that ran, sharing the executed parser command.
  std::shared_ptr<cli::Command> ran = root;
  if (executed.command != nullptr && executed.command->Parent() != nullptr) {
    for (const auto& sibling : executed.command->Parent()->Commands()) {
      if (sibling.get() == executed.command) ran = sibling;
    }
  }
  auto node = std::make_shared<Command>();
  node->use = ran->spec().use;
  node->command_ = ran;
  node->keep_alive_ = shared_from_this();
  Error err = FromCliError(executed.error);
  if (err) err = Errorf("execute command: %w", err);
  return {node, err};
}

}  // namespace tq::framework
