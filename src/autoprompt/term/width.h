// Display widths of terminal text: styling sequences take no cells, East Asian wide
// characters two, other printable characters one.
#pragma once

#include <string>
#include <string_view>

namespace tq::autoprompt::term {

// Cells of one character.
int RuneWidth(char32_t r);
// Length in bytes of the escape sequence at the start of `s` (ESC "[" ... final byte, or ESC
// and one more byte); 0 when `s` does not start with ESC.
size_t EscapeLength(std::string_view s);
// Cells of a text, escape sequences skipped.
int StringWidth(std::string_view s);
// `s` cut to `width` cells: "" below 1, unchanged when it fits, "…" at 1, else the longest
// leading run of whole characters of at most width-1 cells and "…". Escape sequences inside
// the kept part stay whole.
std::string Truncate(std::string_view s, int width);
// `s` followed by blanks up to `width` cells.
std::string PadRight(std::string_view s, int width);

}  // namespace tq::autoprompt::term
