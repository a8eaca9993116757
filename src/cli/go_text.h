// Text forms that the parser's messages share with the program it mirrors: double-quoted strings
// with escapes (%q), back-quoted strings (%#q), quoted characters and printed lists (%v).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tq::cli {

// "abc" in double quotes; control and non-printable characters escaped, invalid UTF-8 as \xNN.
std::string Quote(std::string_view s);
// A character in single quotes with the same escapes ('x', '\n').
std::string QuoteRune(uint32_t rune);
// True when `s` can be written between back quotes unchanged.
bool CanBackquote(std::string_view s);
// `s` when it can be back-quoted, else Quote(s).
std::string BackquoteOrQuote(std::string_view s);
// A list as "[a b c]".
std::string FormatList(const std::vector<std::string>& items);
// A list with every item back-quoted or quoted: "[`a` `b`]".
std::string FormatListBackquoted(const std::vector<std::string>& items);
// Unicode white space (blank, tab, line breaks, NEL, no-break space and the other Z spaces).
bool IsSpaceRune(uint32_t rune);
// Whether the rune counts as printable (letters, marks, numbers, punctuation, symbols, blank).
bool IsPrintRune(uint32_t rune);

// Decodes one UTF-8 sequence at the front of `s`; an invalid or truncated sequence gives
// U+FFFD with width 1. `s` must not be empty.
struct DecodedRune {
  uint32_t rune;
  size_t width;
};
DecodedRune DecodeRune(std::string_view s);
void AppendRune(std::string& out, uint32_t rune);

// Removes trailing white space.
std::string TrimRightSpace(std::string_view s);

}  // namespace tq::cli
