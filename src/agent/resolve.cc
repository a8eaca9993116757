#include "agent/resolve.h"

#include <algorithm>

#include "agent/documents.h"

namespace tq::agent {
namespace {

bool Visible(const framework::Command& node) { return !node.hidden && !node.unreleased; }

}  // namespace

OfflineDependencies::OfflineDependencies(const Env& env) : bin_name_(env.bin_name) {}

std::vector<std::string> Children(const framework::Command& node) {
  std::vector<std::string> names;
  for (const framework::CommandPtr& child : node.sub_commands) {
    if (Visible(*child)) names.push_back(framework::CommandName(*child));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::vector<Path> MatchingPaths(const std::vector<Path>& paths, const std::string& word) {
  std::vector<Path> exact;
  std::vector<Path> aliased;
  for (const Path& path : paths) {
    for (const framework::CommandPtr& child : path.back()->sub_commands) {
      if (!Visible(*child)) continue;
      Path extended = path;
      extended.push_back(child);
      if (framework::CommandName(*child) == word) {
        exact.push_back(std::move(extended));
      } else if (std::find(child->aliases.begin(), child->aliases.end(), word) !=
                 child->aliases.end()) {
        aliased.push_back(std::move(extended));
      }
    }
  }
  return exact.empty() ? aliased : exact;
}

lib::errors::Result<Resolved> Resolve(const framework::CommandPtr& root,
                                      const std::vector<std::string>& words) {
  std::vector<Path> paths = {Path{root}};
  for (size_t i = 0; i < words.size(); ++i) {
    paths = MatchingPaths(paths, words[i]);
    if (paths.empty()) {
      return NewProtocolError("UNSUPPORTED_COMMAND", "/command/" + std::to_string(i),
                              "unknown command segment; discover its parent to list available "
                              "commands");
    }
  }
  Resolved r;
  if (paths.size() == 1) {
    r.path = paths.front();
  } else {
    size_t chosen = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
      if (paths[i].back()->bind_runner) {
        chosen = i;
        break;
      }
    }
    r.path = paths[chosen];
    // A copy of the chosen node holds the children of every same-named sibling.
    auto merged = std::make_shared<framework::Command>(*r.path.back());
    merged->sub_commands.clear();
    for (const Path& p : paths) {
      for (const auto& child : p.back()->sub_commands) merged->sub_commands.push_back(child);
    }
    r.path.back() = merged;
  }
  for (size_t i = 1; i < r.path.size(); ++i) {
    r.canonical.push_back(framework::CommandName(*r.path[i]));
  }
  return r;
}

bool LegacyPath(const Path& path) {
  std::string tree;
  for (size_t i = 0; i < path.size(); ++i) {
    const framework::Command& node = *path[i];
    if (!node.main_command_tree.empty()) tree = node.main_command_tree;
    if (i > 0 && !path[i - 1]->main_command_tree.empty()) {
      std::string name = framework::CommandName(node);
      if (name.size() > 1 && name[0] == 'v' &&
          std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        tree = name;
      }
    }
  }
  return tree == "v0";
}

}  // namespace tq::agent
