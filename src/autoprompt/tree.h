// The command tree as the composer lists it: visible children, visible flags (required ones
// first) with the annotations the flag binder writes, and one flag by name.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace tq::autoprompt {

inline constexpr char kAnnotationRequired[] = "cli-v2:required";
inline constexpr char kAnnotationSuggest[] = "autoprompt:suggest";
inline constexpr char kAnnotationEnum[] = "autoprompt:enum";

struct Subcommand {
  std::string name;
  std::vector<std::string> aliases;
  std::string short_help;
  std::string long_help;
  bool has_children = false;
  std::string deprecated;
};

struct FlagInfo {
  std::string name;
  std::string shorthand;
  std::string type;
  std::string usage;  // trimmed
  std::string def_value;
  bool required = false;
  std::string suggest_kind;
  bool global = false;  // inherited from an ancestor
};

// Visible children in the tree's order; empty for null.
std::vector<Subcommand> Subcommands(cli::Command* cmd);
// Visible flags: own, persistent, inherited (each by name), required ones moved first. Built
// once per node and kept for the process.
std::vector<FlagInfo> Flags(cli::Command* cmd);
// The parser's flag by long name (own, persistent, inherited); hidden flags are found too.
cli::Flag* FlagByName(cli::Command* cmd, const std::string& name);

bool HasVisibleChildren(cli::Command* cmd);
bool FlagAnnotationTrue(const cli::Flag* flag, const std::string& annotation);
std::string FirstAnnotation(const cli::Flag* flag, const std::string& annotation);

}  // namespace tq::autoprompt
