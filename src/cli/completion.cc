#include "cli/completion.h"

#include "cli/args.h"
#include "lib/gofmt/space.h"
#include "lib/gofmt/sprintf.h"

namespace tq::cli {
namespace {

bool IsFlagArg(std::string_view arg) {
  return (arg.size() >= 3 && arg.substr(0, 2) == "--") ||
         (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-');
}

Flag* FindFlag(Command& cmd, std::string name) {
  if (name.size() == 1) {
    // A shorthand: turn it into the long name first.
    if (Flag* f = cmd.Flags().ShorthandLookup(name)) {
      name = f->name;
    } else if (Flag* g = cmd.InheritedFlags().ShorthandLookup(name)) {
      name = g->name;
    } else {
      return nullptr;
    }
  }
  return cmd.LookupFlag(name);
}

struct FlagCheck {
  Flag* flag = nullptr;
  Args args;
  std::string last_arg;
  Error error;
  bool unsupported_flag = false;  // the flag is unknown to the command
};

// Whether the word under the cursor is the value of a flag (--flag=<cursor>, or --flag
// <cursor>), and which flag.
FlagCheck CheckIfFlagCompletion(Command& cmd, const Args& args, std::string last_arg) {
  FlagCheck check{nullptr, args, last_arg, Error(), false};
  if (cmd.spec().disable_flag_parsing) return check;
  std::string flag_name;
  bool with_equal = false;
  const std::string original_last = last_arg;
  if (!last_arg.empty() && last_arg[0] == '-') {
    size_t index = last_arg.find('=');
    if (index == std::string::npos) return check;  // completing a flag name
    if (last_arg.starts_with("--") && index >= 2) {
      flag_name = last_arg.substr(2, index - 2);
    } else {
      flag_name = last_arg.substr(index - 1, 1);  // the last letter of a shorthand group
    }
    last_arg = last_arg.substr(index + 1);
    with_equal = true;
  }
  Args trimmed = args;
  if (flag_name.empty() && !args.empty()) {
    const std::string& prev = args.back();
    if (IsFlagArg(prev) && prev.find('=') == std::string::npos) {
      flag_name = prev.starts_with("--") ? prev.substr(2) : prev.substr(prev.size() - 1);
      trimmed.pop_back();  // an incomplete value must not fail the parse
    }
  }
  if (flag_name.empty()) {
    check.args = trimmed;
    check.last_arg = last_arg;
    return check;
  }
  Flag* flag = FindFlag(cmd, flag_name);
  if (flag == nullptr) {
    check.args = args;
    check.last_arg = original_last;
    check.unsupported_flag = true;
    check.error = Error(ErrorKind::kFlag, "Subcommand '" + cmd.Name() +
                                              "' does not support flag '" + flag_name + "'");
    return check;
  }
  if (!with_equal && !flag->no_opt_def_val.empty()) {
    // A flag that takes no value: the word under the cursor is not its value.
    trimmed = args;
    flag = nullptr;
  }
  check.flag = flag;
  check.args = trimmed;
  check.last_arg = last_arg;
  return check;
}

std::vector<std::string> FlagNameCompletions(const Flag& flag, const std::string& to_complete) {
  std::vector<std::string> out;
  if (flag.hidden || !flag.deprecated.empty()) return out;
  const std::string long_name = "--" + flag.name;
  if (long_name.starts_with(to_complete)) out.push_back(long_name + "\t" + flag.usage);
  const std::string short_name = "-" + flag.shorthand;
  if (!flag.shorthand.empty() && short_name.starts_with(to_complete)) {
    out.push_back(short_name + "\t" + flag.usage);
  }
  return out;
}

std::vector<std::string> CompleteRequiredFlags(Command& cmd, const std::string& to_complete) {
  std::vector<std::string> out;
  auto visit = [&](Flag& flag) {
    if (flag.annotations.count(kAnnotationRequired) > 0 && !flag.changed) {
      for (std::string& c : FlagNameCompletions(flag, to_complete)) out.push_back(std::move(c));
    }
  };
  cmd.InheritedFlags().VisitAll(visit);
  cmd.NonInheritedFlags().VisitAll(visit);
  return out;
}

bool SetByParserAndChanged(Command& cmd, std::string_view name) {
  const Flag* flag = cmd.Flags().Lookup(name);
  if (flag == nullptr || !flag->changed) return false;
  auto it = flag->annotations.find(kAnnotationSetByParser);
  return it != flag->annotations.end() && !it->second.empty();
}

Error RunComplete(Command& cmd, const Args& args) {
  CompletionOutcome outcome = GetCompletions(cmd, args);
  if (!outcome.error.ok()) {
    // Candidates may still exist, and the directive must be printed in any case.
    cmd.ErrOrStderr() << "[Debug] [Error] " << outcome.error.message() << "\n";
  }
  const bool no_descriptions = cmd.CalledAs() == kShellCompNoDescRequestCmd;
  Command& final_cmd = outcome.command != nullptr ? *outcome.command : cmd;
  std::ostream& out = final_cmd.OutOrStdout();
  for (std::string comp : outcome.completions) {
    if (no_descriptions) comp = comp.substr(0, comp.find('\t'));
    // Only the first line: the scripts read one candidate per line.
    comp = comp.substr(0, comp.find('\n'));
    out << lib::gofmt::TrimSpace(comp) << "\n";
  }
  out << ":" << outcome.directive << "\n";
  final_cmd.ErrOrStderr() << "Completion ended with directive: "
                          << DirectiveString(outcome.directive) << "\n";
  return Error();
}

}  // namespace

std::string DirectiveString(int d) {
  static constexpr std::pair<int, const char*> kNames[] = {
      {kShellCompDirectiveError, "ShellCompDirectiveError"},
      {kShellCompDirectiveNoSpace, "ShellCompDirectiveNoSpace"},
      {kShellCompDirectiveNoFileComp, "ShellCompDirectiveNoFileComp"},
      {kShellCompDirectiveFilterFileExt, "ShellCompDirectiveFilterFileExt"},
      {kShellCompDirectiveFilterDirs, "ShellCompDirectiveFilterDirs"},
      {kShellCompDirectiveKeepOrder, "ShellCompDirectiveKeepOrder"},
  };
  if (d >= 64) return "ERROR: unexpected ShellCompDirective value: " + std::to_string(d);
  std::string out;
  for (const auto& [bit, name] : kNames) {
    if ((d & bit) == 0) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out.empty() ? "ShellCompDirectiveDefault" : out;
}

CompletionOutcome GetCompletions(Command& c, const Args& args) {
  const std::string to_complete_in = args.empty() ? std::string() : args.back();
  const Args trimmed_in = args.empty() ? Args() : Args(args.begin(), args.end() - 1);
  Command* root = c.Root();

  Command::Found found;
  if (root->spec().traverse_children) {
    found = root->Traverse(trimmed_in);
  } else {
    // A root whose only child is this command would otherwise refuse every argument.
    if (root->Commands().size() == 1) root->RemoveCommand(&c);
    found = root->Find(trimmed_in);
  }
  if (!found.error.ok() || found.command == nullptr) {
    return {&c,
            {},
            kShellCompDirectiveDefault,
            Error::Failure(
                lib::gofmt::Sprintf("unable to find a command for arguments: %v", trimmed_in))};
  }
  Command& final_cmd = *found.command;
  if (!final_cmd.spec().disable_flag_parsing) final_cmd.InitDefaultHelpFlag();

  FlagCheck check = CheckIfFlagCompletion(final_cmd, found.args, to_complete_in);
  Flag* flag = check.flag;
  Args final_args = check.args;
  const std::string to_complete = check.last_arg;

  // When "--" was already given (or flags stop at the first word), the extra "--" counts as a
  // positional word: no flag completion then.
  bool flag_completion = true;
  Args with_dash = final_args;
  with_dash.push_back("--");
  final_cmd.ParseFlags(with_dash);
  const int with_dash_count = final_cmd.Flags().NArg();
  if (Error err = final_cmd.ParseFlags(final_args); !err.ok()) {
    return {&final_cmd,
            {},
            kShellCompDirectiveDefault,
            Error::Failure(lib::gofmt::Sprintf("Error while parsing flags from args %v: %s",
                                               final_args, err.message()))};
  }
  if (with_dash_count > final_cmd.Flags().NArg()) flag_completion = false;
  if (!check.error.ok() && !(check.unsupported_flag && !flag_completion)) {
    return {&final_cmd, {}, kShellCompDirectiveDefault, check.error};
  }
  if (SetByParserAndChanged(final_cmd, "version") || SetByParserAndChanged(final_cmd, "help")) {
    return {&final_cmd, {}, kShellCompDirectiveNoFileComp, Error()};
  }
  if (!final_cmd.spec().disable_flag_parsing) final_args = final_cmd.Flags().Args();

  if (flag != nullptr && flag_completion) {
    if (auto it = flag->annotations.find(kAnnotationFilenameExt);
        it != flag->annotations.end() && !it->second.empty()) {
      return {&final_cmd, it->second, kShellCompDirectiveFilterFileExt, Error()};
    }
    if (auto it = flag->annotations.find(kAnnotationSubdirsInDir); it != flag->annotations.end()) {
      if (it->second.size() == 1) {
        return {&final_cmd, it->second, kShellCompDirectiveFilterDirs, Error()};
      }
      return {&final_cmd, {}, kShellCompDirectiveFilterDirs, Error()};
    }
  }

  std::vector<std::string> completions;
  int directive = kShellCompDirectiveDefault;
  if (flag == nullptr && !to_complete.empty() && to_complete[0] == '-' &&
      to_complete.find('=') == std::string::npos && flag_completion) {
    // Flag names: required ones first; the others only when no required one matches.
    completions = CompleteRequiredFlags(final_cmd, to_complete);
    if (completions.empty()) {
      auto visit = [&](Flag& f) {
        const std::string type = f.value->Type();
        if (!f.changed || type.find("Slice") != std::string::npos ||
            type.find("Array") != std::string::npos) {
          for (std::string& s : FlagNameCompletions(f, to_complete)) {
            completions.push_back(std::move(s));
          }
        }
      };
      final_cmd.InheritedFlags().VisitAll(visit);
      final_cmd.NonInheritedFlags().VisitAll(visit);
    }
    directive = kShellCompDirectiveNoFileComp;
    if (completions.size() == 1 && completions[0].ends_with("=")) {
      directive = kShellCompDirectiveNoSpace;
    }
    if (!final_cmd.spec().disable_flag_parsing) {
      return {&final_cmd, completions, directive, Error()};
    }
  } else if (flag == nullptr) {
    bool local_flag_given = false;
    if (!root->spec().traverse_children) {
      std::unique_ptr<FlagSet> local = final_cmd.LocalNonPersistentFlags();
      final_cmd.NonInheritedFlags().VisitAll([&](Flag& f) {
        if (local->Lookup(f.name) != nullptr && f.changed) local_flag_given = true;
      });
    }
    if (final_args.empty() && !local_flag_given) {
      for (const auto& sub : final_cmd.Commands()) {
        if (sub->IsAvailableCommand() || sub.get() == final_cmd.HelpCommand()) {
          if (sub->Name().starts_with(to_complete)) {
            completions.push_back(sub->Name() + "\t" + sub->spec().short_help);
          }
          directive = kShellCompDirectiveNoFileComp;
        }
      }
    }
    for (std::string& s : CompleteRequiredFlags(final_cmd, to_complete)) {
      completions.push_back(std::move(s));
    }
    const std::vector<std::string>& valid_args = final_cmd.spec().valid_args;
    if (!valid_args.empty()) {
      if (final_args.empty()) {
        for (const std::string& v : valid_args) {
          if (v.starts_with(to_complete)) completions.push_back(v);
        }
        if (!completions.empty()) directive = kShellCompDirectiveNoFileComp;
        if (completions.empty()) {
          for (const std::string& a : final_cmd.spec().arg_aliases) {
            if (a.starts_with(to_complete)) completions.push_back(a);
          }
        }
      }
      return {&final_cmd, completions, directive, Error()};
    }
  }

  const CompletionFunc& fn = (flag != nullptr && flag_completion)
                                 ? flag->completion
                                 : final_cmd.spec().valid_args_function;
  if (fn) {
    CompletionResult r = fn(final_cmd, final_args, to_complete);
    for (std::string& s : r.completions) completions.push_back(std::move(s));
    directive = r.directive;
  }
  return {&final_cmd, completions, directive, Error()};
}

void Command::InitCompleteCmd(const Args& args) {
  if (complete_command_) RemoveCommand(complete_command_.get());
  CommandSpec spec;
  spec.use = std::string(kShellCompRequestCmd) + " [command-line]";
  spec.aliases = {kShellCompNoDescRequestCmd};
  spec.disable_flags_in_use_line = true;
  spec.hidden = true;
  spec.disable_flag_parsing = true;
  spec.args = MinimumNArgs(1);
  spec.short_help = "Request shell completion choices for the specified command-line";
  spec.long_help = std::string(kShellCompRequestCmd) +
                   " is a special command that is used by the shell completion logic\n"
                   "to request completion choices for the specified command-line.";
  spec.run = &RunComplete;
  complete_command_ = New(std::move(spec));
  AddCommand(complete_command_);
  // Only kept when it is the command being called, so that a tree without children stays so.
  Found found = Find(args);
  if (!found.error.ok() || found.command == nullptr ||
      found.command->Name() != kShellCompRequestCmd) {
    RemoveCommand(complete_command_.get());
  }
}

}  // namespace tq::cli
