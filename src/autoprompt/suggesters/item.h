// What every value suggester shares: the item it offers, what it knows of the cursor, what it
// may use, and the interface.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autoprompt/container.h"
#include "autoprompt/environment.h"
#include "autoprompt/ttl_cache.h"
#include "cli/flag.h"
#include "config/global_params.h"
#include "framework/context.h"
#include "lib/errors/result.h"

namespace tq::autoprompt::suggesters {

enum class ItemKind { kValue = 0, kHint = 1 };

struct Item {
  std::string insert;
  std::string display;
  std::string description;
  ItemKind kind = ItemKind::kValue;
  bool required = false;
  int64_t score = 0;

  friend bool operator==(const Item&, const Item&) = default;
};

using ItemCache = TTL<std::vector<Item>>;

struct Cursor {
  std::string flag_name;
  std::string flag_suggest_kind;
  std::string token;
};

struct Deps {
  std::shared_ptr<const Environment> env;
  std::shared_ptr<const config::GlobalParams> global_params;
  cli::Flag* current_flag = nullptr;
  std::optional<ConfigMapView> config_map;
  std::shared_ptr<sdk::Sdk> sdk;
  std::shared_ptr<ItemCache> cache;
  std::string folder_id;
  std::string rozuz_id;
  std::string organization_id;
  std::function<lib::errors::Error(const std::function<lib::errors::Error()>&)> suspend_ui;
  std::string token_store_path;
};

using SuggestResult = lib::errors::Result<std::vector<Item>>;

class Suggester {
 public:
  virtual ~Suggester() = default;
  virtual SuggestResult Suggest(const framework::Context& ctx, const Deps& deps,
                                const Cursor& cursor) = 0;
};

// A function serving as a Suggester.
class Func final : public Suggester {
 public:
  using Fn = std::function<SuggestResult(const framework::Context&, const Deps&, const Cursor&)>;
  explicit Func(Fn fn) : fn_(std::move(fn)) {}
  SuggestResult Suggest(const framework::Context& ctx, const Deps& deps,
                        const Cursor& cursor) override {
    return fn_(ctx, deps, cursor);
  }

 private:
  Fn fn_;
};

}  // namespace tq::autoprompt::suggesters
