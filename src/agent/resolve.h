// Command words of a request resolved to a path of command nodes, the
// visible children that `discover` lists, the older-tree test of a path and
// the offline container that trees are built over for discover and describe.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "agent/host.h"
#include "framework/basic_dependencies.h"
#include "framework/command.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"
#include "lib/fs/mem_file_system.h"

namespace tq::agent {

using Path = std::vector<framework::CommandPtr>;

// A container that reads no configuration, asks for no credentials and
// opens no connection: empty input, output discarded, files in memory.
class OfflineDependencies {
 public:
  explicit OfflineDependencies(const Env& env);
  framework::Dependencies* get() { return &deps_; }
  const std::string& bin_name() const { return bin_name_; }

 private:
  std::ostringstream out_;
  std::ostringstream err_;
  lib::fs::MemFileSystem fs_;
  lib::clock::RealClock clock_;
  framework::BasicDependencies deps_{out_, err_, fs_, clock_};
  std::string bin_name_;
};

// Sorted, duplicate-free names of the visible children of `node`.
std::vector<std::string> Children(const framework::Command& node);

// The paths that extend one of `paths` by a visible child named `word`, or,
// when none is named so, by one that has `word` as an alias.
std::vector<Path> MatchingPaths(const std::vector<Path>& paths, const std::string& word);

struct Resolved {
  Path path;
  std::vector<std::string> canonical;  // node names after the root
};

// The path that `words` select below `root`; same-named siblings are merged
// into a copy of the chosen node. Unknown words give UNSUPPORTED_COMMAND at
// "/command/<index>".
lib::errors::Result<Resolved> Resolve(const framework::CommandPtr& root,
                                      const std::vector<std::string>& words);

// True when the path lies in an older-style v0 tree.
bool LegacyPath(const Path& path);

}  // namespace tq::agent
