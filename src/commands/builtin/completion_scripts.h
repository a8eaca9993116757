// Static bash and zsh completion scripts: the whole visible command tree (words, aliases, flags)
// written into the script as lookup tables, so that completing a word never starts the program.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "lib/errors/errors.h"

namespace tq::commands::builtin {

// Writes a completion script of `root` for `shell` to `out`, for the executable `bin_name`.
class Generator {
 public:
  using Func = std::function<lib::errors::Error(cli::Command& root, std::ostream& out,
                                                std::string_view shell, std::string_view bin_name)>;

  Generator() = default;
  explicit Generator(Func fn) : fn_(std::move(fn)) {}

  // The function when present; otherwise the built-in "bash" and "zsh" scripts, and the client
  // error "unsupported shell type '<shell>'" for any other shell.
  lib::errors::Error Write(cli::Command& root, std::ostream& out, std::string_view shell,
                           std::string_view bin_name) const;

 private:
  Func fn_;
};

// Both build the whole script in memory and hand it to `out` in one write; a failing write is
// the only error.
lib::errors::Error WriteBashCompletion(cli::Command& root, std::ostream& out,
                                       std::string_view bin_name);
lib::errors::Error WriteZshCompletion(cli::Command& root, std::ostream& out,
                                      std::string_view bin_name);

// The shell-safe form of the executable name used in function and variable names: letters,
// digits and underscores kept, every other character one underscore; "tq" when empty.
std::string FuncID(std::string_view bin_name);

// The flag words of `cmd` (own and inherited, not hidden): "--name" and "-x" for a shorthand,
// without duplicates, in byte order.
std::vector<std::string> CollectFlags(cli::Command& cmd);

}  // namespace tq::commands::builtin
