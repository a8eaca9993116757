// Text styles as SGR escape sequences: bold, faint, italic, palette colours.
#pragma once

#include <string>
#include <string_view>

namespace tq::autoprompt::term {

struct Style {
  bool bold = false;
  bool faint = false;
  bool italic = false;
  int fg = -1;  // palette number 0..255, -1 for none
  int bg = -1;

  // The text between the style's sequence and a reset; the text itself when the style sets
  // nothing. Each line of a multi-line text is styled on its own.
  std::string Render(std::string_view text) const;
};

// Removes every escape sequence (tests compare frames without styling).
std::string StripEscapes(std::string_view s);

}  // namespace tq::autoprompt::term
