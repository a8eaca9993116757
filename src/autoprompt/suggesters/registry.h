// The choice of a value suggester for the flag at the cursor, and the simple suggesters:
// file references, enum values, regions and profiles.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "autoprompt/suggesters/item.h"

namespace tq::autoprompt::suggesters {

inline constexpr char kStaticRegionKind[] = "_static.region";

class FileSuggester final : public Suggester {
 public:
  // The scheme ("file://" or "fileb://") and the rest, or nullopt.
  static std::optional<std::pair<std::string, std::string>> Recognises(const std::string& value);
  // Entries of the typed folder whose names begin with the typed prefix, by display.
  SuggestResult Suggest(const framework::Context& ctx, const Deps& deps,
                        const Cursor& cursor) override;
};

class EnumSuggester final : public Suggester {
 public:
  SuggestResult Suggest(const framework::Context& ctx, const Deps& deps,
                        const Cursor& cursor) override;
};

class RegionSuggester final : public Suggester {
 public:
  SuggestResult Suggest(const framework::Context& ctx, const Deps& deps,
                        const Cursor& cursor) override;
};

class ProfileSuggester final : public Suggester {
 public:
  SuggestResult Suggest(const framework::Context& ctx, const Deps& deps,
                        const Cursor& cursor) override;
};

// The region table, in its fixed order.
std::vector<Item> RegionItems();

class Registry {
 public:
  // File references, then enum values, shorthand fields, regions and profiles by flag name,
  // the static region kind, a live lister for the kind; otherwise nothing.
  SuggestResult Suggest(const framework::Context& ctx, const Deps& deps, const Cursor& cursor);
};

}  // namespace tq::autoprompt::suggesters
