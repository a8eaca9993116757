// Shell completion: the hidden "__complete" command that answers a completion request with
// candidates and a directive, and the fish script that asks it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/shell_comp.h"

namespace tq::cli {

// The answer to a completion request for `args` (the words after the program name, the last
// one being completed), as "__complete" computes it.
struct CompletionOutcome {
  Command* command = nullptr;  // the command whose arguments or flags were completed
  std::vector<std::string> completions;
  int directive = kShellCompDirectiveDefault;
  Error error;
};

// `complete_cmd` must be attached to the root of the tree being completed.
CompletionOutcome GetCompletions(Command& complete_cmd, const Args& args);

// The fish script for `root`, which runs the program with "__complete" (or "__completeNoDesc"
// without descriptions) on every Tab.
void GenFishCompletion(Command& root, std::ostream& out, bool include_descriptions);

}  // namespace tq::cli
