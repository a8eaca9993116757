#include "cli/command.h"

#include <algorithm>

#include "cli/flag_usage.h"
#include "cli/null_stream.h"
#include "cli/suggest.h"
#include "lib/errors/panic.h"
#include "lib/gofmt/quote.h"
#include "lib/gofmt/space.h"
#include "lib/gofmt/sprintf.h"

namespace tq::cli {
namespace {

constexpr int kMinNamePadding = 11;
constexpr int kMinCommandPathPadding = 11;

bool HasNoOptDefVal(std::string_view name, FlagSet& flags) {
  const Flag* flag = flags.Lookup(name);
  return flag != nullptr && !flag->no_opt_def_val.empty();
}

bool ShortHasNoOptDefVal(std::string_view name, FlagSet& flags) {
  if (name.empty()) return false;
  const Flag* flag = flags.ShorthandLookup(name.substr(0, 1));
  return flag != nullptr && !flag->no_opt_def_val.empty();
}

bool Contains(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }

// A flag word that takes the following word as its value: "--name" or "-n" without "=" whose
// flag implies no value (unknown flags count as taking one).
bool TakesNextWord(std::string_view s, FlagSet& flags) {
  if (s.starts_with("--") && !Contains(s, '=') && !HasNoOptDefVal(s.substr(2), flags)) {
    return true;
  }
  return s.starts_with("-") && !Contains(s, '=') && s.size() == 2 &&
         !ShortHasNoOptDefVal(s.substr(1), flags);
}

// The words of `args` that are not flags or flag values, up to "--".
Args StripFlags(const Args& args, Command& c) {
  if (args.empty()) return args;
  c.MergePersistentFlags();
  FlagSet& flags = c.Flags();
  Args commands;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    if (s == "--") break;
    if (TakesNextWord(s, flags)) {
      // Skip the value; a flag whose value is the last word ends the walk.
      if (args.size() - i - 1 <= 1) break;
      ++i;
      continue;
    }
    if (!s.empty() && s[0] != '-') commands.push_back(s);
  }
  return commands;
}

bool IsFlagArg(std::string_view arg) {
  return (arg.size() >= 3 && arg.substr(0, 2) == "--") ||
         (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-');
}

std::string Rpad(const std::string& s, int padding) {
  std::string out = s;
  if (static_cast<int>(out.size()) < padding)
    out.append(static_cast<size_t>(padding) - out.size(), ' ');
  return out;
}

}  // namespace

Command::Command(CommandSpec spec) : spec_(std::move(spec)) {}

// --- tree ---

void Command::AddCommand(std::shared_ptr<Command> child) {
  if (child.get() == this) lib::errors::Panic("Command can't be a child of itself");
  child->parent_ = this;
  commands_max_use_len_ = std::max(commands_max_use_len_, child->spec_.use.size());
  commands_max_command_path_len_ =
      std::max(commands_max_command_path_len_, child->CommandPath().size());
  commands_max_name_len_ = std::max(commands_max_name_len_, child->Name().size());
  commands_.push_back(std::move(child));
}

void Command::RemoveCommand(const Command* child) {
  std::vector<std::shared_ptr<Command>> kept;
  for (auto& cmd : commands_) {
    if (cmd.get() == child) {
      cmd->parent_ = nullptr;
      continue;
    }
    kept.push_back(cmd);
  }
  commands_ = std::move(kept);
  commands_max_use_len_ = commands_max_command_path_len_ = commands_max_name_len_ = 0;
  for (const auto& cmd : commands_) {
    commands_max_use_len_ = std::max(commands_max_use_len_, cmd->spec_.use.size());
    commands_max_command_path_len_ =
        std::max(commands_max_command_path_len_, cmd->CommandPath().size());
    commands_max_name_len_ = std::max(commands_max_name_len_, cmd->Name().size());
  }
}

Command* Command::Root() {
  Command* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return c;
}

bool Command::HasAvailableSubCommands() const {
  return std::any_of(commands_.begin(), commands_.end(),
                     [](const auto& c) { return c->IsAvailableCommand(); });
}

// --- names ---

std::string Command::Name() const { return spec_.use.substr(0, spec_.use.find(' ')); }

bool Command::HasAlias(std::string_view word) const {
  return std::find(spec_.aliases.begin(), spec_.aliases.end(), word) != spec_.aliases.end();
}

std::string Command::CommandPath() const {
  if (parent_ != nullptr) return parent_->CommandPath() + " " + Name();
  return Name();
}

std::string Command::UseLine() {
  std::string line = parent_ != nullptr ? parent_->CommandPath() + " " + spec_.use : spec_.use;
  if (spec_.disable_flags_in_use_line) return line;
  if (HasAvailableFlags() && line.find("[flags]") == std::string::npos) {
    line += " [flags]";
  }
  return line;
}

std::string Command::CalledAs() const { return called_ ? called_as_ : ""; }

std::string Command::NameAndAliases() const {
  std::string out = Name();
  for (const std::string& alias : spec_.aliases) out += ", " + alias;
  return out;
}

int Command::NamePadding() const {
  if (parent_ == nullptr || kMinNamePadding > static_cast<int>(parent_->commands_max_name_len_)) {
    return kMinNamePadding;
  }
  return static_cast<int>(parent_->commands_max_name_len_);
}

int Command::CommandPathPadding() const {
  if (parent_ == nullptr ||
      kMinCommandPathPadding > static_cast<int>(parent_->commands_max_command_path_len_)) {
    return kMinCommandPathPadding;
  }
  return static_cast<int>(parent_->commands_max_command_path_len_);
}

bool Command::IsAvailableCommand() const {
  if (!spec_.deprecated.empty() || spec_.hidden) return false;
  if (parent_ != nullptr && parent_->help_command_.get() == this) return false;
  return Runnable() || HasAvailableSubCommands();
}

bool Command::IsAdditionalHelpTopicCommand() const {
  if (Runnable() || !spec_.deprecated.empty() || spec_.hidden) return false;
  for (const auto& sub : commands_) {
    if (!sub->IsAdditionalHelpTopicCommand()) return false;
  }
  return true;
}

bool Command::HasHelpSubCommands() const {
  return std::any_of(commands_.begin(), commands_.end(),
                     [](const auto& c) { return c->IsAdditionalHelpTopicCommand(); });
}

// --- flags ---

void Command::BindFlagsOnce() {
  if (!flag_binder_) return;
  // Taken out first: the binder reaches the flag sets through the accessors below.
  std::function<void(Command&)> binder = std::move(flag_binder_);
  flag_binder_ = nullptr;
  binder(*this);
}

FlagSet& Command::Flags() {
  BindFlagsOnce();
  if (!flags_) {
    flags_ = std::make_unique<FlagSet>(Name());
    flags_->SetOutput(&flag_error_buf_);
  }
  return *flags_;
}

FlagSet& Command::PersistentFlags() {
  BindFlagsOnce();
  if (!pflags_) {
    pflags_ = std::make_unique<FlagSet>(Name());
    pflags_->SetOutput(&flag_error_buf_);
  }
  return *pflags_;
}

void Command::UpdateParentsPflags() {
  if (!parents_pflags_) {
    parents_pflags_ = std::make_unique<FlagSet>(Name());
    parents_pflags_->SetOutput(&flag_error_buf_);
    parents_pflags_->SetSortFlags(false);
  }
  for (Command* p = parent_; p != nullptr; p = p->parent_) {
    parents_pflags_->AddFlagSet(p->PersistentFlags());
  }
}

void Command::MergePersistentFlags() {
  UpdateParentsPflags();
  Flags().AddFlagSet(PersistentFlags());
  Flags().AddFlagSet(*parents_pflags_);
}

FlagSet& Command::LocalFlags() {
  MergePersistentFlags();
  if (!lflags_) {
    lflags_ = std::make_unique<FlagSet>(Name());
    lflags_->SetOutput(&flag_error_buf_);
  }
  lflags_->SetSortFlags(Flags().sort_flags());
  auto add_to_local = [&](const std::shared_ptr<Flag>& f) {
    // Own flags, and those that shadow an ancestor's persistent flag of the same name.
    if (lflags_->Lookup(f->name) == nullptr && f.get() != parents_pflags_->Lookup(f->name)) {
      lflags_->AddFlag(f);
    }
  };
  for (const auto& f : std::vector(Flags().OrderedFlags())) add_to_local(f);
  for (const auto& f : std::vector(PersistentFlags().OrderedFlags())) add_to_local(f);
  return *lflags_;
}

FlagSet& Command::InheritedFlags() {
  MergePersistentFlags();
  if (!iflags_) {
    iflags_ = std::make_unique<FlagSet>(Name());
    iflags_->SetOutput(&flag_error_buf_);
  }
  FlagSet& local = LocalFlags();
  for (const auto& f : std::vector(parents_pflags_->OrderedFlags())) {
    if (iflags_->Lookup(f->name) == nullptr && local.Lookup(f->name) == nullptr) {
      iflags_->AddFlag(f);
    }
  }
  return *iflags_;
}

std::unique_ptr<FlagSet> Command::LocalNonPersistentFlags() {
  auto out = std::make_unique<FlagSet>(Name());
  FlagSet& persistent = PersistentFlags();
  for (const auto& f : std::vector(LocalFlags().OrderedFlags())) {
    if (persistent.Lookup(f->name) == nullptr) out->AddFlag(f);
  }
  return out;
}

Flag* Command::LookupFlag(std::string_view name) {
  BindFlagsOnce();
  if (Flag* flag = Flags().Lookup(name)) return flag;
  if (pflags_) {
    if (Flag* flag = pflags_->Lookup(name)) return flag;
  }
  UpdateParentsPflags();
  return parents_pflags_->Lookup(name);
}

bool Command::HasAvailableFlags() { return Flags().HasAvailableFlags(); }
bool Command::HasAvailableLocalFlags() { return LocalFlags().HasAvailableFlags(); }
bool Command::HasAvailableInheritedFlags() { return InheritedFlags().HasAvailableFlags(); }

Error Command::ParseFlags(const Args& args) {
  if (spec_.disable_flag_parsing) return Error();
  const size_t before = flag_error_buf_.str().size();
  MergePersistentFlags();
  Flags().SetAllowUnknownFlags(spec_.allow_unknown_flags);
  Error err = Flags().Parse(args);
  // Deprecation warnings collected while parsing; the error stream keeps them out of the
  // command's output.
  std::string warnings = flag_error_buf_.str().substr(before);
  if (!warnings.empty() && err.ok()) ErrOrStderr() << warnings;
  return err;
}

Error Command::MarkFlagRequired(std::string_view name) {
  return Flags().SetAnnotation(name, kAnnotationRequired, {"true"});
}
Error Command::MarkPersistentFlagRequired(std::string_view name) {
  return PersistentFlags().SetAnnotation(name, kAnnotationRequired, {"true"});
}
Error Command::MarkFlagFilename(std::string_view name, std::vector<std::string> extensions) {
  return Flags().SetAnnotation(name, kAnnotationFilenameExt, std::move(extensions));
}
Error Command::MarkPersistentFlagFilename(std::string_view name,
                                          std::vector<std::string> extensions) {
  return PersistentFlags().SetAnnotation(name, kAnnotationFilenameExt, std::move(extensions));
}
Error Command::MarkFlagDirname(std::string_view name) {
  return Flags().SetAnnotation(name, kAnnotationSubdirsInDir, {});
}
Error Command::MarkPersistentFlagDirname(std::string_view name) {
  return PersistentFlags().SetAnnotation(name, kAnnotationSubdirsInDir, {});
}

Error Command::RegisterFlagCompletionFunc(std::string_view name, CompletionFunc fn) {
  Flag* flag = LookupFlag(name);
  if (flag == nullptr) {
    return Error::Failure("RegisterFlagCompletionFunc: flag '" + std::string(name) +
                          "' does not exist");
  }
  if (flag->completion) {
    return Error::Failure("RegisterFlagCompletionFunc: flag '" + std::string(name) +
                          "' already registered");
  }
  flag->completion = std::move(fn);
  return Error();
}

// --- lookup ---

Command* Command::FindNext(std::string_view next) {
  for (const auto& cmd : commands_) {
    if (cmd->Name() == next || cmd->HasAlias(next)) {
      cmd->called_as_ = std::string(next);
      return cmd.get();
    }
  }
  return nullptr;
}

Args Command::ArgsMinusFirstX(const Args& args, std::string_view x) {
  if (args.empty()) return args;
  MergePersistentFlags();
  FlagSet& flags = Flags();
  for (size_t pos = 0; pos < args.size(); ++pos) {
    const std::string& s = args[pos];
    if (s == "--") break;
    if (TakesNextWord(s, flags)) {
      ++pos;
      continue;
    }
    if (!s.starts_with("-") && s == x) {
      Args ret(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(pos));
      ret.insert(ret.end(), args.begin() + static_cast<std::ptrdiff_t>(pos) + 1, args.end());
      return ret;
    }
  }
  return args;
}

Command::Found Command::Find(const Args& args) {
  Command* c = this;
  Args inner = args;
  for (;;) {
    Args words = StripFlags(inner, *c);
    if (words.empty()) break;
    Command* next = c->FindNext(words[0]);
    if (next == nullptr) break;
    inner = c->ArgsMinusFirstX(inner, words[0]);
    c = next;
  }
  Found found{c, inner, Error()};
  if (!c->spec_.args) {
    // Without a check of its own, a root with children refuses an unknown first word.
    Args rest = StripFlags(inner, *c);
    if (c->HasSubCommands() && !c->HasParent() && !rest.empty()) {
      found.error = Error(ErrorKind::kUnknownCommand,
                          "unknown command " + lib::gofmt::Quote(rest[0]) + " for " +
                              lib::gofmt::Quote(c->CommandPath()) + c->FindSuggestions(rest[0]));
    }
  }
  return found;
}

Command::Found Command::Traverse(const Args& args) {
  Args flags;
  bool in_flag = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.starts_with("--") && !Contains(arg, '=')) {
      in_flag = !HasNoOptDefVal(std::string_view(arg).substr(2), Flags());
      flags.push_back(arg);
      continue;
    }
    if (arg.starts_with("-") && !Contains(arg, '=') && arg.size() == 2 &&
        !ShortHasNoOptDefVal(std::string_view(arg).substr(1), Flags())) {
      in_flag = true;
      flags.push_back(arg);
      continue;
    }
    if (in_flag) {
      in_flag = false;
      flags.push_back(arg);
      continue;
    }
    if (IsFlagArg(arg)) {
      flags.push_back(arg);
      continue;
    }
    Command* cmd = FindNext(arg);
    if (cmd == nullptr) return {this, args, Error()};
    if (Error err = ParseFlags(flags); !err.ok()) return {nullptr, args, err};
    return cmd->Traverse(Args(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()));
  }
  return {this, args, Error()};
}

std::vector<std::string> Command::SuggestionsFor(std::string_view typed) {
  std::vector<std::string> out;
  std::string typed_lower(typed);
  for (char& ch : typed_lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + ('a' - 'A'));
  }
  for (const auto& cmd : commands_) {
    if (!cmd->IsAvailableCommand()) continue;
    const std::string name = cmd->Name();
    std::string name_lower = name;
    for (char& ch : name_lower) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + ('a' - 'A'));
    }
    const bool by_distance = EditDistance(typed, name, true) <= spec_.suggestions_minimum_distance;
    const bool by_prefix = name_lower.starts_with(typed_lower);
    if (by_distance || by_prefix) out.push_back(name);
    for (const std::string& word : cmd->spec_.suggest_for) {
      std::string word_lower = word;
      for (char& ch : word_lower) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + ('a' - 'A'));
      }
      if (word_lower == typed_lower) out.push_back(name);
    }
  }
  return out;
}

std::string Command::FindSuggestions(std::string_view arg) {
  if (spec_.disable_suggestions) return "";
  if (spec_.suggestions_minimum_distance <= 0) spec_.suggestions_minimum_distance = 2;
  std::vector<std::string> suggestions = SuggestionsFor(arg);
  if (suggestions.empty()) return "";
  std::string out = "\n\nDid you mean this?\n";
  for (const std::string& s : suggestions) out += "\t" + s + "\n";
  return out;
}

// --- execution ---

Error Command::ValidateArgs(const Args& args) {
  if (!spec_.args) return Error();
  return spec_.args(*this, args);
}

Error Command::ValidateRequiredFlags() {
  if (spec_.disable_flag_parsing) return Error();
  std::vector<std::string> missing;
  Flags().VisitAll([&](Flag& flag) {
    auto it = flag.annotations.find(kAnnotationRequired);
    if (it == flag.annotations.end() || it->second.empty()) return;
    if (it->second[0] == "true" && !flag.changed) missing.push_back(flag.name);
  });
  if (missing.empty()) return Error();
  std::string names;
  for (size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) names += "\", \"";
    names += missing[i];
  }
  return Error(ErrorKind::kRequiredFlags, "required flag(s) \"" + names + "\" not set");
}

Error Command::Execute(const Args& a) {
  if (!spec_.deprecated.empty()) {
    ErrOrStderr() << "Command " << lib::gofmt::Quote(Name()) << " is deprecated, "
                  << spec_.deprecated << "\n";
  }
  InitDefaultHelpFlag();
  if (Error err = ParseFlags(a); !err.ok()) return GetFlagErrorFunc()(*this, err);

  lib::gofmt::Parsed<bool> help = Flags().GetBool("help");
  if (!help.ok()) {
    OutOrStderr() << "\"help\" flag declared as non-bool. Please correct your code\n";
    return Error::Failure(*help.error);
  }
  if (help.value) return Error::HelpRequested();
  if (!Runnable()) return Error::HelpRequested();

  const Args args = spec_.disable_flag_parsing ? a : Flags().Args();
  if (Error err = ValidateArgs(args); !err.ok()) return err;

  // Only the nearest persistent pre-run runs.
  for (Command* p = this; p != nullptr; p = p->parent_) {
    if (p->spec_.persistent_pre_run) {
      if (Error err = p->spec_.persistent_pre_run(*this, args); !err.ok()) return err;
      break;
    }
  }
  if (spec_.pre_run) {
    if (Error err = spec_.pre_run(*this, args); !err.ok()) return err;
  }
  if (Error err = ValidateRequiredFlags(); !err.ok()) return err;
  if (Error err = spec_.run(*this, args); !err.ok()) return err;
  if (spec_.post_run) {
    if (Error err = spec_.post_run(*this, args); !err.ok()) return err;
  }
  for (Command* p = this; p != nullptr; p = p->parent_) {
    if (p->spec_.persistent_post_run) {
      if (Error err = p->spec_.persistent_post_run(*this, args); !err.ok()) return err;
      break;
    }
  }
  return Error();
}

Command::Executed Command::ExecuteC(const Args& args, const Streams& streams) {
  if (HasParent()) return Root()->ExecuteC(args, streams);
  exec_streams_ = streams;
  struct ResetStreams {
    Command* root;
    ~ResetStreams() { root->exec_streams_ = Streams(); }
  } reset{this};

  InitDefaultHelpCmd();
  InitCompleteCmd(args);

  Found found = spec_.traverse_children ? Traverse(args) : Find(args);
  if (!found.error.ok()) {
    Command* c = found.command != nullptr ? found.command : this;
    if (!c->spec_.silence_errors) {
      c->ErrOrStderr() << c->ErrPrefix() << " " << found.error.message() << "\n";
      c->ErrOrStderr() << "Run '" << c->CommandPath() << " --help' for usage.\n";
    }
    return {c, found.error};
  }
  Command* cmd = found.command;
  cmd->called_ = true;
  if (cmd->called_as_.empty()) cmd->called_as_ = cmd->Name();

  Error err = cmd->Execute(found.args);
  if (err.ok()) return {cmd, err};
  if (err.kind() == ErrorKind::kHelpRequested) {
    cmd->GetHelpFunc()(*cmd, args);
    return {cmd, Error()};
  }
  if (!cmd->spec_.silence_errors && !spec_.silence_errors) {
    ErrOrStderr() << cmd->ErrPrefix() << " " << err.message() << "\n";
  }
  if (!cmd->spec_.silence_usage && !spec_.silence_usage) {
    OutOrStderr() << cmd->UsageString() << "\n";
  }
  return {cmd, err};
}

// --- output ---

std::ostream* Command::OutWriter() const {
  if (out_ != nullptr) return out_;
  return parent_ != nullptr ? parent_->OutWriter() : nullptr;
}

std::ostream* Command::ErrWriter() const {
  if (err_ != nullptr) return err_;
  return parent_ != nullptr ? parent_->ErrWriter() : nullptr;
}

std::istream* Command::InReader() const {
  if (in_ != nullptr) return in_;
  return parent_ != nullptr ? parent_->InReader() : nullptr;
}

std::ostream& Command::OutOrStdout() {
  if (std::ostream* w = OutWriter()) return *w;
  std::ostream* fallback = Root()->exec_streams_.out;
  return fallback != nullptr ? *fallback : NullOutput();
}

std::ostream& Command::OutOrStderr() {
  if (std::ostream* w = OutWriter()) return *w;
  std::ostream* fallback = Root()->exec_streams_.err;
  return fallback != nullptr ? *fallback : NullOutput();
}

std::ostream& Command::ErrOrStderr() {
  if (std::ostream* w = ErrWriter()) return *w;
  std::ostream* fallback = Root()->exec_streams_.err;
  return fallback != nullptr ? *fallback : NullOutput();
}

std::istream& Command::InOrStdin() {
  if (std::istream* r = InReader()) return *r;
  std::istream* fallback = Root()->exec_streams_.in;
  return fallback != nullptr ? *fallback : EmptyInput();
}

std::string Command::ErrPrefix() const {
  if (!err_prefix_.empty()) return err_prefix_;
  if (parent_ != nullptr) return parent_->ErrPrefix();
  return "Error:";
}

// --- help ---

Command::HelpFunc Command::GetHelpFunc() {
  if (help_func_) return help_func_;
  if (parent_ != nullptr) return parent_->GetHelpFunc();
  return [](Command& c, const Args&) {
    c.MergePersistentFlags();
    c.OutOrStdout() << c.DefaultHelpText();
  };
}

Command::UsageFunc Command::GetUsageFunc() {
  if (usage_func_) return usage_func_;
  if (parent_ != nullptr) return parent_->GetUsageFunc();
  return [](Command& c) {
    c.MergePersistentFlags();
    c.OutOrStderr() << c.DefaultUsageText();
    return Error();
  };
}

Command::FlagErrorFunc Command::GetFlagErrorFunc() {
  if (flag_error_func_) return flag_error_func_;
  if (parent_ != nullptr) return parent_->GetFlagErrorFunc();
  return [](Command&, Error err) { return err; };
}

void Command::Help() { GetHelpFunc()(*this, {}); }

Error Command::Usage() { return GetUsageFunc()(*this); }

std::string Command::UsageString() {
  std::ostream* saved_out = out_;
  std::ostream* saved_err = err_;
  std::ostringstream buffer;
  out_ = &buffer;
  err_ = &buffer;
  Usage();
  out_ = saved_out;
  err_ = saved_err;
  return buffer.str();
}

std::string Command::DefaultHelpText() {
  std::string out;
  const std::string& text = !spec_.long_help.empty() ? spec_.long_help : spec_.short_help;
  if (!text.empty()) out += std::string(lib::gofmt::TrimRightSpace(text)) + "\n\n";
  if (Runnable() || HasSubCommands()) out += UsageString();
  return out;
}

std::string Command::DefaultUsageText() {
  std::string out = "Usage:";
  if (Runnable()) out += "\n  " + UseLine();
  const bool available_subs = HasAvailableSubCommands();
  if (available_subs) out += "\n  " + CommandPath() + " [command]";
  if (!spec_.aliases.empty()) out += "\n\nAliases:\n  " + NameAndAliases();
  if (!spec_.example.empty()) out += "\n\nExamples:\n" + spec_.example;
  if (available_subs) {
    out += "\n\nAvailable Commands:";
    for (const auto& sub : commands_) {
      if (sub->IsAvailableCommand() || sub->Name() == "help") {
        out += "\n  " + Rpad(sub->Name(), sub->NamePadding()) + " " + sub->spec_.short_help;
      }
    }
  }
  if (HasAvailableLocalFlags()) {
    out += "\n\nFlags:\n" +
           std::string(lib::gofmt::TrimRightSpace(FlagUsagesWrapped(LocalFlags(), 0)));
  }
  if (HasAvailableInheritedFlags()) {
    out += "\n\nGlobal Flags:\n" +
           std::string(lib::gofmt::TrimRightSpace(FlagUsagesWrapped(InheritedFlags(), 0)));
  }
  if (HasHelpSubCommands()) {
    out += "\n\nAdditional help topics:";
    for (const auto& sub : commands_) {
      if (sub->IsAdditionalHelpTopicCommand()) {
        out += "\n  " + Rpad(sub->CommandPath(), sub->CommandPathPadding()) + " " +
               sub->spec_.short_help;
      }
    }
  }
  if (available_subs) {
    out +=
        "\n\nUse \"" + CommandPath() + " [command] --help\" for more information about a command.";
  }
  out += "\n";
  return out;
}

void Command::InitDefaultHelpFlag() {
  MergePersistentFlags();
  if (Flags().Lookup("help") != nullptr) return;
  const std::string name = Name();
  Flags().BoolVarP(nullptr, "help", "h", false,
                   "help for " + (name.empty() ? std::string("this command") : name));
  Flags().SetAnnotation("help", kAnnotationSetByParser, {"true"});
}

void Command::InitDefaultHelpCmd() {
  if (!HasSubCommands()) return;
  if (!help_command_) {
    CommandSpec spec;
    spec.use = "help [command]";
    spec.short_help = "Help about any command";
    spec.long_help = "Help provides help for any command in the application.\nSimply type " +
                     Name() + " help [path to command] for full details.";
    spec.valid_args_function = [](Command& c, const Args& args, const std::string& to_complete) {
      CompletionResult result;
      result.directive = kShellCompDirectiveNoFileComp;
      Found found = c.Root()->Find(args);
      if (!found.error.ok()) return result;
      Command* cmd = found.command != nullptr ? found.command : c.Root();
      for (const auto& sub : cmd->Commands()) {
        if (sub->IsAvailableCommand() || sub.get() == cmd->help_command_.get()) {
          if (sub->Name().starts_with(to_complete)) {
            result.completions.push_back(sub->Name() + "\t" + sub->spec_.short_help);
          }
        }
      }
      return result;
    };
    spec.run = [](Command& c, const Args& args) {
      Found found = c.Root()->Find(args);
      if (found.command == nullptr || !found.error.ok()) {
        c.OutOrStderr() << lib::gofmt::Sprintf("Unknown help topic %#q\n", args);
        return c.Root()->Usage();
      }
      found.command->InitDefaultHelpFlag();
      found.command->Help();
      return Error();
    };
    help_command_ = New(std::move(spec));
  }
  RemoveCommand(help_command_.get());
  AddCommand(help_command_);
}

}  // namespace tq::cli
