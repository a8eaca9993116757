#include "commands/roots/service_roots.h"

#include <map>
#include <memory>

#include "lib/errors/panic.h"

namespace tq::commands::roots {
namespace {

using framework::Command;
using framework::InjectionList;

struct GeneratedGroup {
  GroupProvider provider;
  InjectionList injections;
};

// Lists are made once and only appended to during the once-only registration.
struct Registry {
  std::map<std::string, InjectionList, std::less<>> roots;
  std::map<std::string, InjectionList, std::less<>> trees;  // "service/version"
  std::map<std::string, GeneratedGroup, std::less<>> groups;
  InjectionList root_level;

  Registry() {
    for (const ServiceRoot& root : ServiceRoots()) {
      roots[root.word];
      for (const VersionTree& tree : root.trees) {
        trees[root.word + "/" + tree.version];
        if (tree.version != "v0") groups[root.word + "/" + tree.version];
      }
    }
  }
};

Registry& Lists() {
  static Registry* registry = new Registry();
  return *registry;
}

template <typename Map>
auto& Entry(Map& map, const std::string& key, const char* what) {
  auto it = map.find(key);
  if (it == map.end()) lib::errors::Panicf("no %s %s", what, key);
  return it->second;
}

std::string Key(std::string_view service, std::string_view version) {
  return std::string(service) + "/" + std::string(version);
}

// The children of the generated group of that version, after the group's own injections.
CommandList GeneratedCommands(const std::string& service, const std::string& version) {
  GeneratedGroup& group = Entry(Lists().groups, Key(service, version), "generated group");
  CommandList children;
  if (group.provider) {
    if (CommandPtr node = group.provider()) children = node->sub_commands;
  }
  return group.injections.Apply(std::move(children));
}

}  // namespace

const ServiceRoot* FindServiceRoot(std::string_view word) {
  for (const ServiceRoot& root : ServiceRoots()) {
    if (root.word == word) return &root;
  }
  return nullptr;
}

InjectionList& RootInjections(std::string_view service) {
  return Entry(Lists().roots, std::string(service), "service root");
}

InjectionList& TreeInjections(std::string_view service, std::string_view version) {
  return Entry(Lists().trees, Key(service, version), "version tree");
}

void RegisterGeneratedGroup(std::string_view service, std::string_view version,
                            GroupProvider provider) {
  Entry(Lists().groups, Key(service, version), "generated group").provider = std::move(provider);
}

InjectionList& GeneratedGroupInjections(std::string_view service, std::string_view version) {
  return Entry(Lists().groups, Key(service, version), "generated group").injections;
}

InjectionList& RootLevelInjections() { return Lists().root_level; }

CommandPtr BuildVersionTree(const ServiceRoot& root, const VersionTree& tree) {
  CommandList commands;
  if (tree.version != "v0") commands = GeneratedCommands(root.word, tree.version);
  commands = TreeInjections(root.word, tree.version).Apply(std::move(commands));
  auto node = std::make_shared<Command>();
  node->use = tree.version;
  node->short_help = tree.help.empty() ? root.short_help : tree.help;
  node->long_help = tree.long_help.empty() ? node->short_help : tree.long_help;
  node->stage = tree.stage;
  node->sub_commands = std::move(commands);
  return node;
}

CommandPtr BuildServiceRoot(const ServiceRoot& root) {
  CommandList children;
  const VersionTree* main = nullptr;
  for (const VersionTree& tree : root.trees) {
    children.push_back(BuildVersionTree(root, tree));
    if (tree.version == root.main_tree) main = &tree;
  }
  if (main == nullptr) lib::errors::Panicf("service %s has no tree %s", root.word, root.main_tree);
  // The default tree's commands are reachable under the service word too, as separate nodes.
  CommandPtr again = BuildVersionTree(root, *main);
  children.insert(children.end(), again->sub_commands.begin(), again->sub_commands.end());
  children = RootInjections(root.word).Apply(std::move(children));

  auto node = std::make_shared<Command>();
  node->use = root.word;
  node->aliases = root.aliases;
  node->short_help = root.short_help;
  node->long_help = root.long_help.empty() ? root.short_help : root.long_help;
  node->main_command_tree = root.main_tree;
  node->stage = root.stage;
  node->sub_commands = std::move(children);
  return node;
}

CommandList BuildRootCommands(const framework::RootFilter& want) {
  CommandList roots;
  for (const ServiceRoot& root : ServiceRoots()) {
    if (!want || want(root.word, root.aliases)) roots.push_back(BuildServiceRoot(root));
  }
  return RootLevelInjections().Apply(std::move(roots));
}

}  // namespace tq::commands::roots
