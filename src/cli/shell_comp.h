// The shell-completion protocol: directives that a completion answer ends with, and the
// callbacks through which commands and flags offer candidates.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tq::cli {

class Command;

// Hidden commands through which shell scripts ask for candidates.
inline constexpr char kShellCompRequestCmd[] = "__complete";
inline constexpr char kShellCompNoDescRequestCmd[] = "__completeNoDesc";

// Bit flags; printed as the last line ":<number>" of a completion answer.
enum ShellCompDirective : int {
  kShellCompDirectiveDefault = 0,
  kShellCompDirectiveError = 1,
  kShellCompDirectiveNoSpace = 2,
  kShellCompDirectiveNoFileComp = 4,
  kShellCompDirectiveFilterFileExt = 8,
  kShellCompDirectiveFilterDirs = 16,
  kShellCompDirectiveKeepOrder = 32,
};

// "ShellCompDirectiveNoSpace, ShellCompDirectiveNoFileComp", or "ShellCompDirectiveDefault".
std::string DirectiveString(int directive);

// Candidates, each optionally followed by a tab and a description, and the directive.
struct CompletionResult {
  std::vector<std::string> completions;
  int directive = kShellCompDirectiveDefault;
};

// Called with the command being completed, its positional arguments so far and the word under
// the cursor.
using CompletionFunc = std::function<CompletionResult(
    Command& cmd, const std::vector<std::string>& args, const std::string& to_complete)>;

}  // namespace tq::cli
