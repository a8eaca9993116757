// A one-line text input: prompt, text as characters, a cursor (a character index) and a
// display width past which the text scrolls sideways.
#pragma once

#include <string>
#include <vector>

#include "autoprompt/term/keys.h"

namespace tq::autoprompt::term {

class TextInput {
 public:
  void SetPrompt(std::string prompt) { prompt_ = std::move(prompt); }
  const std::string& Prompt() const { return prompt_; }
  void SetWidth(int width) { width_ = width; }
  int Width() const { return width_; }
  void Focus() { focused_ = true; }

  std::string Value() const;
  // Replaces the text; the cursor goes to its end.
  void SetValue(const std::string& text);
  // The cursor as a character index, and as a byte offset into Value().
  int Position() const { return pos_; }
  size_t BytePosition() const;
  void CursorEnd() { pos_ = static_cast<int>(chars_.size()); }
  void CursorStart() { pos_ = 0; }

  // Applies an editing key or inserts the key's text (a paste's tabs and line breaks become
  // blanks). Unknown keys do nothing.
  void HandleKey(const Key& key);

  // The prompt, the visible part of the text and the cursor in reverse video.
  std::string View() const;

 private:
  void Insert(const std::string& text);
  void WordLeft();
  void WordRight();

  std::string prompt_;
  std::vector<std::string> chars_;
  int pos_ = 0;
  int width_ = 80;
  bool focused_ = false;
};

// The system clipboard's text through wl-paste, xclip or xsel; "" when none answers.
std::string ReadClipboard();

}  // namespace tq::autoprompt::term
