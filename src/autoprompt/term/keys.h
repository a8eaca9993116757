// Key presses decoded from the bytes a terminal sends in raw mode.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tq::autoprompt::term {

struct Key {
  // Printable text the key produces ("a", "é", a pasted text); empty for other keys.
  std::string text;
  // The keystroke's name: the text for printable keys, "space" for a blank, otherwise
  // "enter", "tab", "esc", "backspace", "delete", "up", "down", "left", "right", "home",
  // "end", "f1".."f12", "ctrl+<letter>", with "alt+" / "ctrl+" prefixes for modified keys
  // ("alt+left", "ctrl+right", "alt+backspace", "alt+d").
  std::string name;
  // Text that arrived as a bracketed paste.
  bool paste = false;
};

// Turns byte chunks into keys. A chunk is what one read returned; an escape byte alone at the
// end of a chunk is the Esc key.
class KeyDecoder {
 public:
  std::vector<Key> Feed(std::string_view bytes);

 private:
  std::string pending_;  // an unfinished UTF-8 character or paste
  bool in_paste_ = false;
  std::string paste_;
};

}  // namespace tq::autoprompt::term
