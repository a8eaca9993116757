#include "app/prune.h"

#include "app/routing.h"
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
  if (positional.empty()) return;
  const std::string& first = positional.front();
  const framework::Command* keep = nullptr;
  if (NamesServiceRoot(first)) {
    keep = FindSubcommand(root, first);
    if (keep == nullptr) return;
  } else if (first != "version") {
    return;
  }
  framework::CommandList children;
  for (const framework::CommandPtr& child : root.sub_commands) {
    if (child.get() == keep || child->main_command_tree.empty()) children.push_back(child);
  }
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
