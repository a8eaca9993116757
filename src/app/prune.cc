#include "app/prune.h"

#include "commands/roots/service_roots.h"

namespace tq::app {

bool NamesServiceRoot(const std::string& word) {
  for (const commands::roots::ServiceRoot& row : commands::roots::ServiceRoots()) {
    if (row.word == word) return true;
    for (const std::string& alias : row.aliases) {
      if (alias == word) return true;
    }
  }
  return false;
}

void PruneUnreachedRoots(framework::Command& root, const std::vector<std::string>& positional) {
  const framework::RootFilter reached = ReachedRoots(positional);
  if (!reached) return;
  framework::CommandList children;
  bool kept_root = false;
  for (const framework::CommandPtr& child : root.sub_commands) {
    if (child->main_command_tree.empty()) {
      children.push_back(child);
    } else if (!kept_root && reached(framework::CommandName(*child), child->aliases)) {
      children.push_back(child);
      kept_root = true;
    }
  }
  // A service word the tree does not hold: the parser reports it against the whole tree.
  if (!kept_root && positional.front() != "version") return;
  root.sub_commands = std::move(children);
}

framework::RootFilter ReachedRoots(const std::vector<std::string>& positional) {
  if (positional.empty()) return {};
  const std::string first = positional.front();
  if (first == "version") {
    return [](std::string_view, const std::vector<std::string>&) { return false; };
  }
  if (!NamesServiceRoot(first)) return {};
  return [first](std::string_view word, const std::vector<std::string>& aliases) {
    if (word == first) return true;
    for (const std::string& alias : aliases) {
      if (alias == first) return true;
    }
    return false;
  };
}

}  // namespace tq::app
