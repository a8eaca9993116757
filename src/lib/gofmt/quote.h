// Go's string and rune quoting (the texts of %q, %+q and %#q).
#pragma once

#include <string>
#include <string_view>

namespace tq::lib::gofmt {

// True for letters, marks, numbers, punctuation, symbols and the ASCII blank
// (Go's unicode.IsPrint).
bool IsPrint(char32_t r);

// A double-quoted Go literal of `s`: \a \b \f \n \r \t \v \\ \" escapes,
// printable runes as they are, other runes as \xHH (below U+0020 and U+007F),
// \uHHHH or \UHHHHHHHH, and each byte of invalid UTF-8 as \xHH.
// Quote("a\tb\"") == "\"a\\tb\\\"\"".
std::string Quote(std::string_view s);

// Like Quote, but every rune outside printable ASCII is escaped (%+q).
std::string QuoteToAscii(std::string_view s);

// A single-quoted Go rune literal: QuoteRune('☺') == "'☺'", QuoteRune('\n') == "'\\n'".
std::string QuoteRune(char32_t r);
std::string QuoteRuneToAscii(char32_t r);

// True when `s` can be written as a back-quoted Go literal without change:
// valid UTF-8 without control characters other than tab, no '`' and no U+FEFF.
bool CanBackquote(std::string_view s);

// The %#q text: `s` in back quotes when CanBackquote, else Quote(s).
std::string QuoteBackquoted(std::string_view s);

}  // namespace tq::lib::gofmt
