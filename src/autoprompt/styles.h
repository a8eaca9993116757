// The composer's eight text styles and its fixed texts.
#pragma once

#include "autoprompt/term/style.h"

namespace tq::autoprompt {

inline const term::Style kTitleStyle{true, false, false, 39, -1};
inline const term::Style kFaintStyle{false, true, false, -1, -1};
inline const term::Style kFooterStyle{false, true, false, -1, -1};
inline const term::Style kRowStyle{};
inline const term::Style kSelectedStyle{true, false, false, 0, 6};
inline const term::Style kRequiredStyle{true, false, false, 196, -1};
inline const term::Style kErrorStyle{false, false, false, 196, -1};
inline const term::Style kHintStyle{false, true, true, -1, -1};
// The composed line echoed before it runs.
inline const term::Style kEchoStyle{false, true, false, -1, -1};

inline constexpr char kTitle[] = "Tarvon Rozuz CLI auto-prompt";
inline constexpr char kFooter[] =
    "↑↓ navigate · Tab apply · Enter run · Ctrl+R history · Ctrl+T context · F3 help · "
    "Esc/Ctrl+C/Ctrl+D abort";
inline constexpr char kNoSuggestions[] = "(no suggestions)";
inline constexpr char kRequiredMarker[] = "(req) ";

}  // namespace tq::autoprompt
