// The escaping behind the "html", "js" and "urlquery" functions.
#pragma once

#include <string>
#include <string_view>

namespace tq::output::tmpl {

// Replaces NUL (with U+FFFD), '"', '\'', '&', '<' and '>' by HTML entities.
std::string HTMLEscapeString(std::string_view s);

// Escapes `s` for a script string: backslash, quotes, '<', '>', '&', '=',
// control characters and unprintable runes.
std::string JSEscapeString(std::string_view s);

// Query escaping: letters, digits and "-_.~" stay, a space becomes '+', and
// every other byte becomes %XX.
std::string URLQueryEscape(std::string_view s);

}  // namespace tq::output::tmpl
