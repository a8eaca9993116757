#include "autoprompt/suggesters/resourceid.h"

#include <nlohmann/json.hpp>

namespace tq::autoprompt::suggesters {

void ResourceRegistry::Register(const std::string& kind, ListFn fn) {
  std::unique_lock<std::shared_mutex> lock(mu_);
  fns_[kind] = std::move(fn);
}

std::optional<ListFn> ResourceRegistry::Raw(const std::string& kind) const {
  std::shared_lock<std::shared_mutex> lock(mu_);
  auto it = fns_.find(kind);
  if (it == fns_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::shared_ptr<suggesters::Suggester>> ResourceRegistry::Suggester(
    const std::string& kind) const {
  auto fn = Raw(kind);
  if (!fn) return std::nullopt;
  return std::make_shared<Func>(
      [kind, fn = *fn](const framework::Context& ctx, const Deps& deps, const Cursor&) {
        return SuggestLive(ctx, deps, kind, fn);
      });
}

ResourceRegistry& SharedRegistry() {
  static auto* registry = new ResourceRegistry();
  return *registry;
}

Item AuthRequiredHint() {
  return Item{"", "<auth required>", "run 'init' or set IAM credentials to see live suggestions",
              ItemKind::kHint};
}
Item FolderScopeHint() {
  return Item{"", "<set --folder-id to see live results>", "scope required: --folder-id",
              ItemKind::kHint};
}
Item CloudScopeHint() {
  return Item{"", "<set --cloud-id to see live results>", "scope required: --cloud-id",
              ItemKind::kHint};
}

std::string CacheKey(const std::string& kind, const Deps& deps) {
  std::string profile = deps.global_params ? deps.global_params->profile : "";
  return kind + "|profile=" + profile + "|folder=" + deps.folder_id + "|cloud=" + deps.rozuz_id +
         "|org=" + deps.organization_id;
}

lib::clock::Duration KindTTL(const std::string& kind) {
  if (kind == "compute.zone") return std::chrono::minutes(5);
  return std::chrono::seconds(60);
}

bool TokenLikelyFresh(const Deps& deps) {
  if (deps.token_store_path.empty() || deps.env == nullptr || !deps.env->fs) return false;
  auto data = deps.env->fs->ReadFile(deps.token_store_path);
  if (!data.ok()) return false;
  nlohmann::json doc = nlohmann::json::parse(*data, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  auto creds = doc.find("federation-credentials");
  if (creds == doc.end() || !creds->is_object()) return false;
  auto token = creds->find("token");
  if (token == creds->end() || !token->is_object()) return false;
  auto expires = token->find("expires_at");
  if (expires == token->end() || !expires->is_object()) return false;
  int64_t seconds = 0, nanos = 0;
  if (auto s = expires->find("seconds"); s != expires->end()) {
    if (!s->is_number_integer()) return false;
    seconds = s->get<int64_t>();
  }
  if (auto n = expires->find("nanos"); n != expires->end()) {
    if (!n->is_number_integer()) return false;
    nanos = n->get<int64_t>();
  }
  auto expiry =
      lib::clock::WallTime(std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanos));
  auto clock = deps.env->clock;
  auto now = clock ? clock->Now().Wall()
                   : std::chrono::time_point_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now());
  return now + std::chrono::minutes(5) < expiry;
}

SuggestResult RunUnderSuspend(const Deps& deps, const std::function<SuggestResult()>& load) {
  if (!deps.suspend_ui) return load();
  std::optional<SuggestResult> result;
  lib::errors::Error suspend_err = deps.suspend_ui([&] {
    result.emplace(load());
    return lib::errors::Error();
  });
  if (result && !result->ok()) return *result;
  if (suspend_err) return suspend_err;
  if (!result) return std::vector<Item>{};
  return *result;
}

SuggestResult SuggestLive(const framework::Context& ctx, const Deps& deps, const std::string& kind,
                          const ListFn& fn) {
  if (!deps.sdk) return std::vector<Item>{AuthRequiredHint()};
  const std::string key = CacheKey(kind, deps);
  if (deps.cache) {
    if (auto hit = deps.cache->Get(key)) return *hit;
  }
  const lib::clock::Duration ttl = KindTTL(kind);
  auto load = [&]() -> SuggestResult {
    if (deps.cache) {
      return deps.cache->DoContext(ctx, key, ttl,
                                   [fn, deps](const framework::Context& c) { return fn(c, deps); });
    }
    return fn(ctx, deps);
  };
  if (TokenLikelyFresh(deps)) return load();
  return RunUnderSuspend(deps, load);
}

}  // namespace tq::autoprompt::suggesters
