// Hands a composed command line over to the user's interactive shell: the
// shell integration snippet passes a command file (TQ_CLI_AUTO_PROMPT_CMD_FILE)
// whose line it adds to its own history; for fish the entry also goes into
// fish's history file, which the snippet merges.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/clock/clock.h"
#include "lib/errors/errors.h"
#include "lib/fs/file_system.h"

namespace tq::interactive {

inline constexpr size_t kMaxCommandLineBytes = 65536;

struct ShellHistoryEnv {
  std::shared_ptr<lib::fs::FileSystem> fs;
  // Environment variable lookup; "" when unset.
  std::function<std::string(std::string_view)> getenv;
  std::shared_ptr<lib::clock::Clock> clock;
  std::string home_dir;
  std::string bin_name;  // "tq" when empty
};

// Writes the sanitised, quoted command line into the snippet's command file
// (which must exist; it is truncated, never created) and, for fish, appends
// the entry to fish's history file. Errors: "environment incomplete",
// "disabled via TQ_CLI_AUTO_PROMPT_SHELL_HISTORY", "unsupported or unset
// $SHELL" (no command file), "command line too long (%d bytes)", "history
// file path unresolved", "history file: %w", and file system failures.
lib::errors::Error AppendShellHistory(const ShellHistoryEnv& env,
                                      const std::vector<std::string>& args);

// "- cmd: <line with \ doubled and line feeds as \n>\n  when: <unix seconds>\n".
std::string FishHistoryEntry(std::string_view command_line, int64_t unix_seconds);

// fish's history file: $XDG_DATA_HOME (with "~" expanded) or ~/.local/share,
// then fish/fish_history; "" when it cannot be resolved.
std::string FishHistfilePath(const std::function<std::string(std::string_view)>& getenv,
                             const std::string& home_dir);

// "~" and "~/x" against `home` ("" when home is empty); "~user/..." gives "";
// any other path is returned unchanged.
std::string ExpandTilde(std::string_view path, const std::string& home);

}  // namespace tq::interactive
