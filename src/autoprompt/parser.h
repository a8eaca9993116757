// What stands at the composer's cursor: a subcommand, a flag (or positional argument) or the
// value of a flag, read from the line before the cursor against the command tree.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "cli/command.h"

namespace tq::autoprompt {

enum class PosState { kPosSubcommand = 0, kPosFlag = 1, kPosValue = 2 };

struct Cursor {
  cli::Command* cmd = nullptr;      // the command the words before the cursor reach
  std::vector<std::string> tokens;  // complete words before the cursor, quotes removed
  std::string token;                // the word being typed (after "=" for --name=value)
  int token_cursor_pos = 0;         // always token.size()
  PosState pos = PosState::kPosSubcommand;
  std::string current_flag;          // the flag whose value is at the cursor
  std::set<std::string> used_flags;  // long names written before the cursor
};

// Reads `line` up to byte offset `cursor` (clamped to the line) from `root`. Never fails.
Cursor ParseAt(const std::string& line, int cursor, cli::Command* root);

// A flag by long name among the command's own, persistent and inherited flags; null when none.
cli::Flag* LookupFlag(cli::Command* cmd, const std::string& name);
// Unless the flag is found and boolean, it takes a value.
bool FlagWantsValue(cli::Command* cmd, const std::string& name);
// The first visible child whose name, then alias, is exactly `word`.
cli::Command* FindSubcommand(cli::Command* cmd, const std::string& word);
bool HasSubcommands(cli::Command* cmd);

}  // namespace tq::autoprompt
