// The live suggester of a generated group's resource ids: one list call of up to 200 items,
// one item per resource (id as insert and display text, name and status as description), and
// for folder-scoped groups a hint item when the list fails without a folder.
#pragma once

#include <string>
#include <vector>

#include "commands/generated/set.h"
#include "lib/errors/result.h"
#include "sdk/connector.h"
#include "sdk/context.h"

namespace tq::commands::generated {

struct SuggestItem {
  std::string insert;
  std::string display;
  std::string description;
  bool hint = false;  // shown, never inserted
};

inline constexpr char kFolderHintDisplay[] = "<set --folder-id to see live results>";
inline constexpr char kFolderHintDescription[] = "scope required: --folder-id";

// The items of group `group` of `set`; no items without an SDK.
lib::errors::Result<std::vector<SuggestItem>> SuggestIds(const CommandSet& set, int group,
                                                         const sdk::Connector* sdk,
                                                         const sdk::Context& ctx,
                                                         const std::string& folder_id);

struct SuggesterRef {
  std::string key;  // "cic.private_connection"
  const CommandSet* set = nullptr;
  int group = 0;
};

// The suggesters of every embedded set (decodes the sets).
std::vector<SuggesterRef> AllSuggesters();

}  // namespace tq::commands::generated
