// Keeps the parser's conversion of the tree to the part a run can reach: when the first
// command word names a service root, or is "version", the other service roots are dropped
// before the tree is converted. No output of such a run lists them (a mistyped first word, a
// help or completion request and every other fixed command keep the whole tree).
#pragma once

#include <string>
#include <vector>

#include "framework/command.h"
#include "framework/registry.h"

namespace tq::app {

// `positional` are the positional words of the command line.
void PruneUnreachedRoots(framework::Command& root, const std::vector<std::string>& positional);

// The service roots PruneUnreachedRoots would keep, as a filter for the build itself: empty (every
// root) when it would keep them all.
framework::RootFilter ReachedRoots(const std::vector<std::string>& positional);

// Whether `word` is the name or an alias of a service root.
bool NamesServiceRoot(const std::string& word);

}  // namespace tq::app
