// Go's unicode.IsSpace and the trims built on it (strings.TrimSpace, TrimRightFunc).
#pragma once

#include <string_view>

namespace tq::lib::gofmt {

// Blank, tab, line breaks, NEL, no-break space and the other Unicode Z spaces.
bool IsSpace(char32_t r);
// `s` without leading and trailing white space; invalid UTF-8 is never trimmed.
std::string_view TrimSpace(std::string_view s);
// `s` without trailing white space.
std::string_view TrimRightSpace(std::string_view s);

}  // namespace tq::lib::gofmt
