// The --labels flag of add-labels and remove-labels, and the label sets they send.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lib/errors/errors.h"

namespace tq::commands::kit {

using Labels = std::map<std::string, std::string>;

inline constexpr char kAddLabelsHelp[] = "A list of label KEY=VALUE pairs to add.";
inline constexpr char kRemoveLabelsHelp[] = "Label keys to remove.";

// Adding needs at least one pair, removing at least one key; otherwise the client error
// "--labels flag is required".
lib::errors::Error ValidateLabels(const Labels& labels, const std::vector<std::string>& keys,
                                  bool remove);

// The labels to send: add — the current ones with each given pair set over them (the given map
// itself when there are none); remove — the current ones without the given keys.
Labels ApplyLabels(const Labels& current, const Labels& add, const std::vector<std::string>& keys,
                   bool remove);

}  // namespace tq::commands::kit
