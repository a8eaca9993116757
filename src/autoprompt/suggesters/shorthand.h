// What may come next at the end of a structured flag value typed in shorthand syntax: keys of
// the current object with their type and help, openers of nested values, enum names, the
// comma that continues, and the closers. The typed text is read, never checked.
#pragma once

#include "autoprompt/suggesters/item.h"
#include "view/view.h"

namespace tq::autoprompt::suggesters {

class ShorthandSuggester final : public Suggester {
 public:
  // Reads the flag's structured type from its value (flags::ShorthandValue); other flags get
  // nothing.
  SuggestResult Suggest(const framework::Context& ctx, const Deps& deps,
                        const Cursor& cursor) override;
};

// The same for a field of known view: the walk over `typed` and the items.
std::vector<Item> ShorthandItems(const view::FieldView& field, const view::Views& views,
                                 const std::string& typed);

}  // namespace tq::autoprompt::suggesters
