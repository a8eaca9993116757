// Help texts of bound flags: cleaning of schema comments and wrapped printing
// of long help lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tq::flags {

// Markdown links to /docs/ become "documentation", other links their text;
// white space runs become single blanks. Cached per raw text for the life of
// the process (safe for concurrent use).
std::string PrepareHelp(std::string_view raw);

// Words of `text` joined by single blanks.
std::string TrimSpaces(std::string_view text);

// Width of standard output when it is a terminal, else 0; read once.
int TerminalWidth();

// The wrap width for lines under `indent`: 0 when `terminal_width` is 0, else
// terminal_width - len(indent) - 16, never below 20.
int HelpLineWidth(std::string_view indent, int terminal_width);

// Greedy fill at `width` characters; a width below 1 keeps one line; a word
// longer than the width stands alone; no words give one empty line.
std::vector<std::string> WrapText(std::string_view text, int width);

// Appends `text` (trimmed; nothing when empty) as indented lines wrapped at
// HelpLineWidth(indent, terminal_width).
void WriteHelp(std::string* out, std::string_view indent, std::string_view text,
               int terminal_width);

}  // namespace tq::flags
