#include "autoprompt/suggesters/registry.h"

#include <algorithm>

#include "autoprompt/suggesters/resourceid.h"
#include "autoprompt/suggesters/shorthand.h"
#include "autoprompt/tree.h"
#include "config/config_store.h"

namespace tq::autoprompt::suggesters {
namespace {

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::vector<Item> ProfileItems(std::vector<std::string> names, const std::string& current) {
  std::sort(names.begin(), names.end());
  std::vector<Item> out;
  for (const auto& n : names) out.push_back(Item{n, n, n == current ? "(current)" : ""});
  return out;
}

}  // namespace

std::optional<std::pair<std::string, std::string>> FileSuggester::Recognises(
    const std::string& value) {
  for (const char* scheme : {"file://", "fileb://"}) {
    std::string s = scheme;
    if (value.rfind(s, 0) == 0) return std::make_pair(s, value.substr(s.size()));
  }
  return std::nullopt;
}

SuggestResult FileSuggester::Suggest(const framework::Context&, const Deps& deps,
                                     const Cursor& cursor) {
  auto rec = Recognises(cursor.token);
  if (!rec || deps.env == nullptr || !deps.env->fs) return std::vector<Item>{};
  const auto& [scheme, rest] = *rec;
  std::string dir, prefix;
  if (rest.empty()) {
  } else if (rest.back() == '/') {
    dir = rest.substr(0, rest.size() - 1);
  } else if (size_t slash = rest.rfind('/'); slash == std::string::npos) {
    prefix = rest;
  } else {
    dir = rest.substr(0, slash);
    prefix = rest.substr(slash + 1);
  }
  // A path right below the root ("/etc", "/") keeps the root as its folder.
  std::string read_dir = dir;
  if (dir.empty() && !rest.empty() && rest[0] == '/') read_dir = dir = "/";
  auto entries = deps.env->fs->ReadDir(read_dir.empty() ? "." : read_dir);
  if (!entries.ok()) return std::vector<Item>{};
  std::vector<Item> out;
  for (const auto& e : *entries) {
    if (e.name.rfind(prefix, 0) != 0) continue;
    std::string path = JoinPath(dir, e.name);
    if (e.IsDir()) path += "/";
    out.push_back(Item{scheme + path, path, e.IsDir() ? "dir" : "file"});
  }
  std::sort(out.begin(), out.end(),
            [](const Item& a, const Item& b) { return a.display < b.display; });
  return out;
}

SuggestResult EnumSuggester::Suggest(const framework::Context&, const Deps& deps, const Cursor&) {
  std::vector<Item> out;
  if (deps.current_flag == nullptr) return out;
  auto it = deps.current_flag->annotations.find(kAnnotationEnum);
  if (it == deps.current_flag->annotations.end()) return out;
  for (const auto& v : it->second) out.push_back(Item{v, v, "enum"});
  return out;
}

std::vector<Item> RegionItems() {
  return {
      Item{"ru", "ru", "main public region"},
      Item{"kz", "kz", "second public region"},
      Item{"cii", "cii", "dedicated installation"},
      Item{"mdb", "mdb", "internal managed-database region"},
      Item{"preprod", "preprod", "pre-production region"},
  };
}

SuggestResult RegionSuggester::Suggest(const framework::Context&, const Deps&, const Cursor&) {
  return RegionItems();
}

SuggestResult ProfileSuggester::Suggest(const framework::Context&, const Deps& deps,
                                        const Cursor&) {
  if (deps.config_map && !deps.config_map->profiles.empty()) {
    return ProfileItems(deps.config_map->profiles, deps.config_map->current);
  }
  if (deps.env == nullptr || !deps.env->fs) return std::vector<Item>{};
  std::string path = deps.global_params ? deps.global_params->config_path : "";
  if (path.empty()) {
    if (!deps.env->has_build) return std::vector<Item>{};
    path = deps.env->home_dir + "/" + deps.env->home_config_path;
  }
  auto stored = config::ReadPublicProfiles(*deps.env->fs, path);
  if (!stored.ok()) return std::vector<Item>{};
  return ProfileItems(stored->List(), stored->current);
}

SuggestResult Registry::Suggest(const framework::Context& ctx, const Deps& deps,
                                const Cursor& cursor) {
  if (FileSuggester::Recognises(cursor.token)) return FileSuggester().Suggest(ctx, deps, cursor);
  if (deps.current_flag != nullptr) {
    auto it = deps.current_flag->annotations.find(kAnnotationEnum);
    if (it != deps.current_flag->annotations.end() && !it->second.empty()) {
      return EnumSuggester().Suggest(ctx, deps, cursor);
    }
    if (deps.current_flag->value && deps.current_flag->value->Type() == "shorthand/json") {
      return ShorthandSuggester().Suggest(ctx, deps, cursor);
    }
  }
  if (cursor.flag_name == "region") return RegionSuggester().Suggest(ctx, deps, cursor);
  if (cursor.flag_name == "profile") return ProfileSuggester().Suggest(ctx, deps, cursor);
  if (cursor.flag_suggest_kind == kStaticRegionKind) {
    return RegionSuggester().Suggest(ctx, deps, cursor);
  }
  if (!cursor.flag_suggest_kind.empty()) {
    if (auto s = SharedRegistry().Suggester(cursor.flag_suggest_kind)) {
      return (*s)->Suggest(ctx, deps, cursor);
    }
  }
  return std::vector<Item>{};
}

}  // namespace tq::autoprompt::suggesters
