// Live resource ids: the process-wide registry of listers that command packages fill at
// start-up, and the suggester that wraps a lister with the missing-client hint, a cache key
// that includes the scope, a short time-to-live and the suspension of the terminal when the
// lookup may have to sign the user in.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "autoprompt/suggesters/item.h"

namespace tq::autoprompt::suggesters {

using ListFn = std::function<SuggestResult(const framework::Context&, const Deps&)>;

class ResourceRegistry {
 public:
  // Replaces an earlier lister of the kind.
  void Register(const std::string& kind, ListFn fn);
  std::optional<ListFn> Raw(const std::string& kind) const;
  // The suggester of the kind, bound to the lister registered now.
  std::optional<std::shared_ptr<suggesters::Suggester>> Suggester(const std::string& kind) const;

 private:
  mutable std::shared_mutex mu_;
  std::map<std::string, ListFn> fns_;
};

ResourceRegistry& SharedRegistry();

// "<auth required>", and the scope hints of folder- and cloud-scoped lists.
Item AuthRequiredHint();
Item FolderScopeHint();
Item CloudScopeHint();

// "%s|profile=%s|folder=%s|cloud=%s|org=%s".
std::string CacheKey(const std::string& kind, const Deps& deps);
// 5 minutes for "compute.zone", else 60 seconds.
lib::clock::Duration KindTTL(const std::string& kind);
// The federated token in the token store expires more than 5 minutes from now.
bool TokenLikelyFresh(const Deps& deps);
// Runs `load` with the terminal released when the deps can suspend it. The load's error wins
// over a failure to suspend.
SuggestResult RunUnderSuspend(const Deps& deps, const std::function<SuggestResult()>& load);

// The suggester of a kind around `fn`.
SuggestResult SuggestLive(const framework::Context& ctx, const Deps& deps, const std::string& kind,
                          const ListFn& fn);

}  // namespace tq::autoprompt::suggesters
