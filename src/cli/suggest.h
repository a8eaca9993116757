// Edit distance for "Did you mean this?" suggestions.
#pragma once

#include <string_view>

namespace tq::cli {

// Levenshtein distance over bytes; with `ignore_case` ASCII letters compare case-insensitively.
int EditDistance(std::string_view s, std::string_view t, bool ignore_case);

}  // namespace tq::cli
