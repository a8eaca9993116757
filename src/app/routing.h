// Command-tree version routing: walks the command words down a tree built without
// dependencies and, at a service root with a version configured in the `services` section of
// the configuration file, inserts that version word right after the service word unless the
// user wrote one. Also tells whether the selected tree is the older one (v0).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/environment.h"
#include "config/routing.h"
#include "framework/command.h"
#include "lib/errors/result.h"

namespace tq::app {

struct RoutedCommandLine {
  std::vector<std::string> args;
  bool legacy = false;  // the selected tree is v0
};

// The routing table of the configuration file (--config/--config-path anywhere on the line,
// else TQ_CONFIG_PATH, else the default file); nullopt when the file is missing, unreadable or
// malformed. Failure: "parse global flags: %w".
lib::errors::Result<std::optional<config::PublicProfileRouting>> LoadCommandTreeRouting(
    const Environment& env);

// The routed argument list. Failures: those of LoadCommandTreeRouting and
// "parse command flags: %w".
lib::errors::Result<RoutedCommandLine> ResolveCommandTree(const framework::Command& root,
                                                          const Environment& env);

// The same, building the tree only when the first command word names a service root: no other
// path can reach one, so the others are returned unchanged without a tree or the file.
// `build_root` gets that word, so it may build that root alone.
lib::errors::Result<RoutedCommandLine> ResolveCommandTree(
    const std::function<framework::CommandPtr(const std::string& service)>& build_root,
    const Environment& env);

// A version word: "v0", "v1", "v2", "v1alpha"; not "vpc".
bool IsCommandTreeVersion(const framework::Command& node);

// The first child named or aliased `word` (exact comparison); null when none.
const framework::Command* FindSubcommand(const framework::Command& node, std::string_view word);

}  // namespace tq::app
