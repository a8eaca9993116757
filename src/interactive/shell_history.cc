#include "interactive/shell_history.h"

#include <fcntl.h>

#include <chrono>

#include "interactive/sanitize.h"
#include "interactive/shell_quote.h"
#include "lib/fs/path.h"

namespace tq::interactive {

using lib::errors::Error;

namespace {

constexpr char kDisableVar[] = "TQ_CLI_AUTO_PROMPT_SHELL_HISTORY";

std::string Trim(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\n\r\v\f";
  size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return "";
  return std::string(s.substr(first, s.find_last_not_of(kBlanks) - first + 1));
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Opens an existing file (never creating it) and writes `data` with one write.
Error WriteExisting(lib::fs::FileSystem& fs, const std::string& path, int flags,
                    std::string_view data) {
  auto file = fs.OpenFile(path, O_WRONLY | flags, 0);
  if (!file.ok()) return file.error();
  if (Error err = (*file)->Write(data)) {
    (void)(*file)->Close();
    return err;
  }
  return (*file)->Close();
}

}  // namespace

std::string ExpandTilde(std::string_view path, const std::string& home) {
  if (path.empty() || path[0] != '~') return std::string(path);
  if (path.size() > 1 && path[1] != '/') return "";  // another user's home
  if (home.empty()) return "";
  std::string_view rest = path.substr(1);
  if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
  return lib::fs::Join({home, rest});
}

std::string FishHistfilePath(const std::function<std::string(std::string_view)>& getenv,
                             const std::string& home_dir) {
  std::string xdg = getenv("XDG_DATA_HOME");
  if (!xdg.empty()) {
    std::string base = ExpandTilde(xdg, home_dir);
    if (base.empty()) return "";
    return lib::fs::Join({base, "fish", "fish_history"});
  }
  if (home_dir.empty()) return "";
  return lib::fs::Join({home_dir, ".local", "share", "fish", "fish_history"});
}

std::string FishHistoryEntry(std::string_view command_line, int64_t unix_seconds) {
  std::string cmd;
  for (char c : command_line) {
    if (c == '\\') {
      cmd += "\\\\";
    } else if (c == '\n') {
      cmd += "\\n";
    } else {
      cmd += c;
    }
  }
  return "- cmd: " + cmd + "\n  when: " + std::to_string(unix_seconds) + "\n";
}

Error AppendShellHistory(const ShellHistoryEnv& env, const std::vector<std::string>& args) {
  if (!env.fs || !env.getenv || !env.clock) return lib::errors::New("environment incomplete");
  std::string disabled = Lower(Trim(env.getenv(kDisableVar)));
  if (disabled == "0" || disabled == "no" || disabled == "off" || disabled == "false") {
    return lib::errors::Errorf("disabled via %s", kDisableVar);
  }
  std::string cmd_file = Trim(env.getenv("TQ_CLI_AUTO_PROMPT_CMD_FILE"));
  if (cmd_file.empty()) return lib::errors::New("unsupported or unset $SHELL");

  ShellKind kind = ShellByName(env.getenv("TQ_CLI_AUTO_PROMPT_SHELL"));
  std::string program = env.bin_name.empty() ? "tq" : env.bin_name;
  std::string line = CommandLine(kind, program, Sanitize(args));
  if (line.size() > kMaxCommandLineBytes) {
    return lib::errors::Errorf("command line too long (%d bytes)", line.size());
  }
  if (Error err = WriteExisting(*env.fs, cmd_file, O_TRUNC, line + "\n")) return err;
  if (kind != ShellKind::kFish) return {};

  std::string histfile = FishHistfilePath(env.getenv, env.home_dir);
  if (histfile.empty()) return lib::errors::New("history file path unresolved");
  if (auto info = env.fs->Stat(histfile); !info.ok()) {
    return lib::errors::Errorf("history file: %w", info.error());
  }
  auto seconds = std::chrono::floor<std::chrono::seconds>(env.clock->Now().Wall());
  return WriteExisting(*env.fs, histfile, O_APPEND,
                       FishHistoryEntry(line, seconds.time_since_epoch().count()));
}

}  // namespace tq::interactive
