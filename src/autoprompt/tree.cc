#include "autoprompt/tree.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "autoprompt/parser.h"

namespace tq::autoprompt {
namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Keyed by the node and its path: a node of a tree built later may reuse a freed address.
using FlagCacheKey = std::pair<const cli::Command*, std::string>;
std::mutex g_flags_mu;
std::map<FlagCacheKey, std::vector<FlagInfo>>& FlagCache() {
  static auto* cache = new std::map<FlagCacheKey, std::vector<FlagInfo>>();
  return *cache;
}

std::vector<cli::Flag*> ByName(cli::FlagSet& set) {
  std::vector<cli::Flag*> out;
  set.VisitAll([&out](cli::Flag& f) { out.push_back(&f); });
  std::sort(out.begin(), out.end(), [](cli::Flag* a, cli::Flag* b) { return a->name < b->name; });
  return out;
}

}  // namespace

bool HasVisibleChildren(cli::Command* cmd) { return HasSubcommands(cmd); }

std::vector<Subcommand> Subcommands(cli::Command* cmd) {
  std::vector<Subcommand> out;
  if (cmd == nullptr) return out;
  for (const auto& child : cmd->Commands()) {
    if (child->spec().hidden) continue;
    out.push_back(Subcommand{child->Name(), child->spec().aliases, child->spec().short_help,
                             child->spec().long_help, HasVisibleChildren(child.get()),
                             child->spec().deprecated});
  }
  return out;
}

bool FlagAnnotationTrue(const cli::Flag* flag, const std::string& annotation) {
  if (flag == nullptr) return false;
  auto it = flag->annotations.find(annotation);
  if (it == flag->annotations.end()) return false;
  return std::find(it->second.begin(), it->second.end(), "true") != it->second.end();
}

std::string FirstAnnotation(const cli::Flag* flag, const std::string& annotation) {
  if (flag == nullptr) return "";
  auto it = flag->annotations.find(annotation);
  if (it == flag->annotations.end() || it->second.empty()) return "";
  return it->second.front();
}

std::vector<FlagInfo> Flags(cli::Command* cmd) {
  if (cmd == nullptr) return {};
  const FlagCacheKey key{cmd, cmd->CommandPath()};
  {
    std::lock_guard<std::mutex> lock(g_flags_mu);
    auto it = FlagCache().find(key);
    if (it != FlagCache().end()) return it->second;
  }
  std::set<std::string> local;
  cmd->LocalFlags().VisitAll([&local](cli::Flag& f) { local.insert(f.name); });
  std::set<std::string> seen;
  std::vector<FlagInfo> required;
  std::vector<FlagInfo> others;
  for (cli::FlagSet* set : {&cmd->LocalFlags(), &cmd->PersistentFlags(), &cmd->InheritedFlags()}) {
    for (cli::Flag* f : ByName(*set)) {
      if (f->hidden || !seen.insert(f->name).second) continue;
      FlagInfo info;
      info.name = f->name;
      info.shorthand = f->shorthand;
      info.type = f->value ? f->value->Type() : "";
      info.usage = Trim(f->usage);
      info.def_value = f->def_value;
      info.required = FlagAnnotationTrue(f, kAnnotationRequired);
      info.suggest_kind = FirstAnnotation(f, kAnnotationSuggest);
      info.global = local.count(f->name) == 0;
      (info.required ? required : others).push_back(std::move(info));
    }
  }
  required.insert(required.end(), others.begin(), others.end());
  std::lock_guard<std::mutex> lock(g_flags_mu);
  FlagCache()[key] = required;
  return required;
}

cli::Flag* FlagByName(cli::Command* cmd, const std::string& name) { return LookupFlag(cmd, name); }

}  // namespace tq::autoprompt
