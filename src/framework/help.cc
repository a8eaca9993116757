#include "framework/help.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

#include "cli/flag_usage.h"
#include "lib/gofmt/space.h"
#include "lib/gofmt/sprintf.h"

extern char** environ;

namespace tq::framework {
namespace {

const char* const kRequestFlags[] = {"request-file", "example-json", "example-yaml"};

bool IsRequestFlag(std::string_view name) {
  for (const char* f : kRequestFlags) {
    if (name == f) return true;
  }
  return false;
}

std::string Spaces(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : ""; }

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t i = s.find(sep, start);
    if (i == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, i - start));
    start = i + 1;
  }
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t i = s.find(from, start);
    if (i == std::string_view::npos) {
      out.append(s.substr(start));
      return out;
    }
    out.append(s.substr(start, i - start));
    out.append(to);
    start = i + from.size();
  }
}

std::string TrimRightLineFeeds(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Adds the flags of `from` that `to` does not hold yet and that `keep` accepts.
void AddFlags(cli::FlagSet& to, const cli::FlagSet& from,
              const std::function<bool(const cli::Flag&)>& keep) {
  for (const auto& flag : std::vector(from.OrderedFlags())) {
    if (to.Lookup(flag->name) != nullptr || !keep(*flag)) continue;
    to.AddFlag(flag);
  }
}

std::string FlagsUsageTextForHelp(cli::Command& c, int width) {
  cli::FlagSet primary("primary");
  primary.SetSortFlags(false);
  cli::FlagSet request("request");
  request.SetSortFlags(false);
  auto not_request = [](const cli::Flag& f) { return !IsRequestFlag(f.name); };
  auto visible_request = [](const cli::Flag& f) { return IsRequestFlag(f.name) && !f.hidden; };
  AddFlags(primary, c.PersistentFlags(), not_request);
  AddFlags(primary, c.LocalFlags(), not_request);
  AddFlags(request, c.PersistentFlags(), visible_request);
  AddFlags(request, c.LocalFlags(), visible_request);
  if (!primary.HasFlags() && !request.HasFlags()) return "";
  std::vector<std::string> parts;
  if (primary.HasFlags())
    parts.push_back(
        std::string(lib::gofmt::TrimRightSpace(framework::FlagUsagesWrapped(primary, width))));
  if (request.HasFlags()) {
    parts.push_back(
        std::string(lib::gofmt::TrimRightSpace(framework::FlagUsagesWrapped(request, width))));
    const std::string path = c.CommandPath();
    parts.push_back(TrimRightLineFeeds(
        "\n  The template can be customized and used as input for the command.\n\n"
        "  Usage example:\n\n"
        "  1. Generate template:\n     " +
        path + " --example-json > request.json\n     or\n     " + path +
        " --example-yaml > request.yaml\n\n"
        "  2. Edit the template file\n\n"
        "  3. Run with template:\n     " +
        path + " -r request.json\n     or\n     " + path + " -r request.yaml\n"));
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += "\n";
    out += parts[i];
  }
  return out + "\n";
}

bool Listed(const cli::Command& sub) { return sub.IsAvailableCommand() || sub.Name() == "help"; }

// The executable `name` resolves to: itself when it holds a slash, else the first match in PATH.
std::optional<std::string> LookPath(const std::string& name) {
  auto executable = [](const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (executable(name)) return name;
    return std::nullopt;
  }
  const char* env_path = std::getenv("PATH");
  for (const std::string& dir : Split(env_path != nullptr ? env_path : "", ':')) {
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (executable(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

// --- value wrappers ---

StringSliceValue::StringSliceValue(std::shared_ptr<cli::Value> value, std::string value_type)
    : value_(std::move(value)), value_type_(std::move(value_type)) {}

cli::Error StringSliceValue::Append(std::string_view text) {
  if (auto* s = dynamic_cast<cli::SliceValue*>(value_.get())) return s->Append(text);
  return value_->Set(text);
}

cli::Error StringSliceValue::Replace(const std::vector<std::string>& items) {
  if (auto* s = dynamic_cast<cli::SliceValue*>(value_.get())) return s->Replace(items);
  return cli::Error::Failure("value does not hold a list");
}

std::vector<std::string> StringSliceValue::GetSlice() const {
  if (auto* s = dynamic_cast<cli::SliceValue*>(value_.get())) return s->GetSlice();
  return {};
}

StringMapValue::StringMapValue(std::shared_ptr<cli::Value> value, std::string value_type)
    : value_(std::move(value)), value_type_(std::move(value_type)) {}

void ChangeTypeNameFlags(cli::Command& c) {
  static const std::map<std::string, std::pair<bool, std::string>, std::less<>> kRenames = {
      {"intSlice", {true, "integer"}},       {"boolSlice", {true, "boolean"}},
      {"uintSlice", {true, "uint"}},         {"int32Slice", {true, "int32"}},
      {"int64Slice", {true, "int64"}},       {"float32Slice", {true, "float32"}},
      {"float64Slice", {true, "float64"}},   {"stringSlice", {true, "string"}},
      {"stringArray", {true, "string"}},     {"stringToInt", {false, "integer"}},
      {"stringToString", {false, "string"}},
  };
  for (const auto& flag : c.PersistentFlags().OrderedFlags()) {
    auto it = kRenames.find(flag->value->Type());
    if (it == kRenames.end()) continue;
    if (it->second.first) {
      flag->value = std::make_shared<StringSliceValue>(flag->value, it->second.second);
    } else {
      flag->value = std::make_shared<StringMapValue>(flag->value, it->second.second);
    }
  }
}

// --- layout ---

std::string Rpad(std::string_view text, int width) {
  std::string out(text);
  if (static_cast<int>(out.size()) < width) out += Spaces(width - static_cast<int>(out.size()));
  return out;
}

std::string SplitRows(std::string_view text, int room, int indentation) {
  std::string out;
  int left = room;
  for (const std::string& word : Split(text, ' ')) {
    const int len = static_cast<int>(word.size());
    if (len < left) {
      out += word + " ";
      left -= len + 1;
    } else {
      out += "\n" + Spaces(indentation) + word + " ";
      left = room - len - 1;
    }
  }
  return out;
}

std::string FitSpace(std::string_view row, int spare, int gaps) {
  if (gaps <= 0) return std::string(row);
  std::string_view trimmed = row;
  if (trimmed.ends_with(' ')) trimmed.remove_suffix(1);
  std::vector<std::string> words = Split(trimmed, ' ');
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    out += words[i];
    if (i + 1 == words.size()) break;
    int blanks = spare / gaps + 1;
    if (static_cast<int>(i) < spare % gaps) ++blanks;
    out += Spaces(blanks);
  }
  return out;
}

std::string MakeIndentation(int width, std::string_view usage) {
  int indentation = 14;
  std::string out;
  for (const std::string& paragraph : Split(usage, '\n')) {
    std::string_view text = paragraph;
    size_t tab = text.find('\t');
    if (tab != std::string_view::npos) {
      out += "\n" + Spaces(indentation) + std::string(text.substr(0, tab));
      text = text.substr(tab + 1);
      indentation = 17;
    }
    const int room = width - indentation;
    std::string row;
    int left = room;
    int words = 0;
    for (const std::string& word : Split(text, ' ')) {
      const int len = static_cast<int>(word.size());
      if (len < left) {
        row += word + " ";
        left -= len + 1;
        ++words;
        continue;
      }
      if (words > 0) out += "\n" + Spaces(indentation) + FitSpace(row, left, words - 1);
      row = word + " ";
      left = room - len - 1;
      words = 1;
    }
    out += "\n" + Spaces(indentation) + row + "\n";
  }
  return out;
}

std::pair<std::vector<std::pair<std::string, std::string>>, int> SeparatingLines(
    const cli::FlagSet& flags) {
  std::vector<std::pair<std::string, std::string>> lines;
  int widest = 0;
  flags.VisitAll([&](cli::Flag& flag) {
    if (flag.hidden) return;
    auto [part, usage] = cli::FlagNameColumn(flag);
    const cli::Value* value = flag.value.get();
    if (auto* slice = dynamic_cast<const StringSliceValue*>(value)) value = slice->wrapped().get();
    if (auto* map = dynamic_cast<const StringMapValue*>(value)) value = map->wrapped().get();
    if (auto* provider = dynamic_cast<const HelpProvider*>(value)) {
      std::string own = provider->Help();
      if (!own.empty()) usage = own;
    }
    if (!flag.deprecated.empty()) usage += " (DEPRECATED: " + flag.deprecated + ")";
    widest = std::max(widest, static_cast<int>(part.size()) + 1);
    lines.emplace_back(std::move(part), std::move(usage));
  });
  return {lines, widest};
}

std::string FlagUsagesWrapped(const cli::FlagSet& flags, int width) {
  auto [lines, widest] = SeparatingLines(flags);
  const int column = widest - 1 + 3;
  std::string out;
  if (width <= 0) {
    for (auto& [part, usage] : lines) {
      std::string text = usage;
      if (text.find('\t') != std::string::npos) {
        text = ReplaceAll(ReplaceAll(text, "\n", "\n\n"), "\t", "\n   ");
      }
      out += Rpad(part, column);
      if (column > 40) {
        out += "\n" + Spaces(16) + ReplaceAll(text, "\n", "\n" + Spaces(16));
      } else {
        out += ReplaceAll(text, "\n", "\n" + Spaces(column));
      }
      out += "\n";
    }
    return out;
  }
  bool one_line = true;
  for (const auto& [part, usage] : lines) {
    if (column + static_cast<int>(usage.size()) >= width || usage.find('\n') != std::string::npos) {
      one_line = false;
    }
  }
  for (const auto& [part, usage] : lines) {
    if (one_line) {
      out += Rpad(part, column) + usage + "\n";
    } else {
      out += part + " " + MakeIndentation(width, usage) + "\n";
    }
  }
  return out;
}

std::string ShortCommandUsage(cli::Command& c, int width) {
  const std::string prefix = "  " + Rpad(c.Name(), c.NamePadding()) + " ";
  const std::string& text = c.spec().short_help;
  const int room = width - static_cast<int>(prefix.size());
  if (width > 0 && room > 0 && room < static_cast<int>(text.size())) {
    return prefix + SplitRows(text, room, static_cast<int>(prefix.size())) + "\n";
  }
  return prefix + text + "\n";
}

// --- help text ---

std::string Help::HelpText(cli::Command& c) const {
  const cli::CommandSpec& spec = c.spec();
  std::string out = (spec.long_help.empty() ? spec.short_help : spec.long_help) + "\n\n";
  std::vector<cli::Command*> groups;
  std::vector<cli::Command*> commands;
  for (const auto& sub : c.Commands()) {
    if (!Listed(*sub)) continue;
    (sub->HasSubCommands() ? groups : commands).push_back(sub.get());
  }
  out += "Usage:\n";
  if (c.HasSubCommands()) {
    const char* word = groups.empty()     ? "<command>"
                       : commands.empty() ? "<group>"
                                          : "<group|command>";
    out += "  " + c.CommandPath() + " " + word + "\n";
  } else {
    out += "  " + c.UseLine() + "\n";
  }
  if (!spec.example.empty()) out += "\nExamples:\n  " + spec.example + "\n";
  if (!spec.aliases.empty()) {
    out += "\nAliases:\n  ";
    for (size_t i = 0; i < spec.aliases.size(); ++i) {
      if (i > 0) out += ", ";
      out += spec.aliases[i];
    }
    out += "\n";
  }
  if (!groups.empty()) {
    out += "\nGroups:\n";
    for (cli::Command* g : groups) out += ShortCommandUsage(*g, row_size);
  }
  if (!commands.empty()) {
    out += "\nCommands:\n";
    for (cli::Command* sub : commands) out += ShortCommandUsage(*sub, row_size);
  }
  const std::string flags = FlagsUsageTextForHelp(c, row_size);
  if (!flags.empty()) out += "\nFlags:\n" + flags + "\n";
  return out;
}

std::string Help::HelpInheritedFlagsText(cli::Command& c) const {
  cli::FlagSet& inherited = c.InheritedFlags();
  if (!inherited.HasAvailableFlags()) return "";
  return "\nGlobal Flags:\n" +
         std::string(
             lib::gofmt::TrimRightSpace(framework::FlagUsagesWrapped(inherited, row_size))) +
         "\n";
}

void Help::HelpFunc(cli::Command& c, const std::vector<std::string>&) const { Out(HelpText(c)); }

void Help::HelpCommand(cli::Command& c, const std::vector<std::string>&) const {
  Out(HelpText(c) + HelpInheritedFlagsText(c));
}

// --- pager ---

Help::PagerChoice Help::Pager() const {
  if (!interactive || no_pager) return {};
  std::vector<std::string> candidates;
  std::string pager = deps != nullptr ? deps->Getenv("PAGER") : "";
  if (!pager.empty()) {
    candidates.push_back(pager);
  } else {
    candidates = {"less", "more"};
  }
  for (const std::string& candidate : candidates) {
    if (auto path = LookPath(candidate)) {
      PagerChoice choice{*path, {}, true};
      if (candidate == "less") choice.args.push_back("-R");
      return choice;
    }
  }
  return {};
}

void Help::Out(const std::string& text) const {
  std::ostream& out = cmd->OutOrStdout();
  const PagerChoice pager = Pager();
  if (!pager.found) {
    out << text;
    return;
  }
  int input[2];
  if (::pipe2(input, O_CLOEXEC) != 0) {
    out << "Failed to get pager " << pager.path << " pipe. Details: " << std::strerror(errno)
        << " \n";
    // The pager cannot get the text; show it here rather than lose it.
    out << text;
    return;
  }
  int errors[2];
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    out << "Failed to get pager " << pager.path << " pipe. Details: " << std::strerror(errno)
        << " \n";
    ::close(input[0]);
    ::close(input[1]);
    out << text;
    return;
  }
  out.flush();
  std::fflush(stdout);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  std::vector<std::string> argv_text = {pager.path};
  argv_text.insert(argv_text.end(), pager.args.begin(), pager.args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, pager.path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(errors[1]);
  if (spawned != 0) {
    ::close(input[1]);
    ::close(errors[0]);
    out << "Failed to execute " << pager.path << ". Details: " << std::strerror(spawned) << " \n";
    out << text;
    return;
  }

  std::string write_error;
  std::thread writer([&] {
    // A pager that quits early closes the pipe: report it instead of dying of SIGPIPE.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &block, nullptr);
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(input[1], text.data() + done, text.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        write_error = std::strerror(errno);
        break;
      }
      done += static_cast<size_t>(n);
    }
    ::close(input[1]);
  });
  std::string pager_errors;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(errors[0], buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pager_errors.append(buf, static_cast<size_t>(n));
  }
  ::close(errors[0]);
  writer.join();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  out << pager_errors;
  if (!write_error.empty()) {
    out << "Failed to write to pager " << pager.path << " pipe. Details: " << write_error << " \n";
  }
}

std::optional<int> TerminalWidth(int fd) {
  struct winsize ws;
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) return std::nullopt;
  return static_cast<int>(ws.ws_col);
}

std::shared_ptr<Help> NewHelp(cli::Command* root, Dependencies* deps, std::optional<int> width) {
  auto help = std::make_shared<Help>();
  help->cmd = root;
  help->deps = deps;
  if (width) {
    help->row_size = *width;
  } else if (auto cols = TerminalWidth(STDOUT_FILENO)) {
    help->row_size = *cols;
  } else {
    help->row_size = 0;
    if (deps != nullptr && deps->Logger() != nullptr) {
      deps->Logger()->Debug(
          "Unable to get the terminal size. Output help independent of the terminal size",
          {lib::errors::Field::String("error", std::strerror(errno))});
    }
  }
  if (deps != nullptr) {
    help->interactive = deps->Interactive();
    help->no_pager = deps->NoPager();
  }
  return help;
}

std::shared_ptr<cli::Command> MakeHelpCommand(cli::Command* root, std::shared_ptr<Help> help) {
  cli::CommandSpec spec;
  spec.use = "help [command]";
  spec.short_help = "Help about any command";
  spec.long_help = "Help provides help for any command in the application.\nSimply type " +
                   root->Name() + " help [path to command] for full details.";
  spec.valid_args_function = [root](cli::Command&, const cli::Args& args,
                                    const std::string& to_complete) {
    cli::CompletionResult result;
    result.directive = cli::kShellCompDirectiveNoFileComp;
    cli::Command::Found found = root->Find(args);
    if (!found.error.ok() || found.command == nullptr) return result;
    for (const auto& sub : found.command->Commands()) {
      if (!sub->IsAvailableCommand()) continue;
      if (sub->Name().starts_with(to_complete)) {
        result.completions.push_back(sub->Name() + "\t" + sub->spec().short_help);
      }
    }
    return result;
  };
  spec.run = [root, help](cli::Command& c, const cli::Args& args) {
    cli::Command::Found found = root->Find(args);
    bool unknown = found.command == nullptr || !found.error.ok();
    for (const std::string& word : found.args) {
      if (!word.starts_with("-")) unknown = true;
    }
    if (unknown) {
      c.OutOrStdout() << "Unknown help topic " << lib::gofmt::Sprintf("%#q", args) << "\n";
      return root->Usage();
    }
    found.command->InitDefaultHelpFlag();
    help->HelpCommand(*found.command, args);
    return cli::Error();
  };
  return cli::Command::New(std::move(spec));
}

}  // namespace tq::framework
