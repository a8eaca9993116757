#include "autoprompt/term/text_input.h"

#include <cstdio>

#include "autoprompt/term/width.h"
#include "lib/fs/file_system.h"
#include "lib/gofmt/utf8.h"

namespace tq::autoprompt::term {
namespace {

// The most a paste takes from the clipboard.
constexpr int64_t kMaxPaste = int64_t{1} << 20;

std::vector<std::string> SplitChars(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    lib::gofmt::DecodedRune r = lib::gofmt::DecodeRune(std::string_view(text).substr(i));
    size_t n = r.width == 0 ? 1 : r.width;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

bool IsBlank(const std::string& c) { return c == " " || c == "\t"; }

// Pasted text on one line: a tab or a line break ("\r\n" being one) becomes one blank.
std::string OneLine(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
  }
  return out;
}

}  // namespace

std::string TextInput::Value() const {
  std::string out;
  for (const auto& c : chars_) out += c;
  return out;
}

void TextInput::SetValue(const std::string& text) {
  chars_ = SplitChars(text);
  CursorEnd();
}

size_t TextInput::BytePosition() const {
  size_t n = 0;
  for (int i = 0; i < pos_ && i < static_cast<int>(chars_.size()); ++i) n += chars_[i].size();
  return n;
}

void TextInput::Insert(const std::string& text) {
  std::vector<std::string> add = SplitChars(text);
  chars_.insert(chars_.begin() + pos_, add.begin(), add.end());
  pos_ += static_cast<int>(add.size());
}

void TextInput::WordLeft() {
  while (pos_ > 0 && IsBlank(chars_[pos_ - 1])) --pos_;
  while (pos_ > 0 && !IsBlank(chars_[pos_ - 1])) --pos_;
}

void TextInput::WordRight() {
  const int n = static_cast<int>(chars_.size());
  while (pos_ < n && IsBlank(chars_[pos_])) ++pos_;
  while (pos_ < n && !IsBlank(chars_[pos_])) ++pos_;
}

void TextInput::HandleKey(const Key& key) {
  const int n = static_cast<int>(chars_.size());
  const std::string& k = key.name;
  if (!key.text.empty()) {
    Insert(key.paste ? OneLine(key.text) : key.text);
  } else if (k == "space") {
    Insert(" ");
  } else if (k == "right" || k == "ctrl+f") {
    if (pos_ < n) ++pos_;
  } else if (k == "left" || k == "ctrl+b") {
    if (pos_ > 0) --pos_;
  } else if (k == "alt+right" || k == "ctrl+right" || k == "alt+f") {
    WordRight();
  } else if (k == "alt+left" || k == "ctrl+left" || k == "alt+b") {
    WordLeft();
  } else if (k == "alt+backspace" || k == "ctrl+w") {
    int end = pos_;
    WordLeft();
    chars_.erase(chars_.begin() + pos_, chars_.begin() + end);
  } else if (k == "alt+delete" || k == "alt+d") {
    int start = pos_;
    WordRight();
    chars_.erase(chars_.begin() + start, chars_.begin() + pos_);
    pos_ = start;
  } else if (k == "ctrl+k") {
    chars_.erase(chars_.begin() + pos_, chars_.end());
  } else if (k == "ctrl+u") {
    chars_.erase(chars_.begin(), chars_.begin() + pos_);
    pos_ = 0;
  } else if (k == "backspace" || k == "ctrl+h") {
    if (pos_ > 0) {
      chars_.erase(chars_.begin() + pos_ - 1);
      --pos_;
    }
  } else if (k == "delete") {
    if (pos_ < n) chars_.erase(chars_.begin() + pos_);
  } else if (k == "home" || k == "ctrl+a") {
    pos_ = 0;
  } else if (k == "end" || k == "ctrl+e") {
    pos_ = n;
  } else if (k == "ctrl+v") {
    Insert(OneLine(ReadClipboard()));
  }
}

std::string TextInput::View() const {
  // The window of characters that fits the width and holds the cursor.
  const int n = static_cast<int>(chars_.size());
  int width = width_ < 1 ? 1 : width_;
  int start = 0;
  int used = 0;
  for (int i = pos_; i >= 0; --i) {
    int w = i < n ? RuneWidth(lib::gofmt::DecodeRune(chars_[i]).rune) : 1;
    if (used + w > width) break;
    used += w;
    start = i;
  }
  std::string out = prompt_;
  used = 0;
  for (int i = start; i <= n; ++i) {
    std::string c = i < n ? chars_[i] : " ";
    int w = RuneWidth(lib::gofmt::DecodeRune(c).rune);
    if (used + w > width) break;
    used += w;
    if (i == pos_ && focused_) {
      out += "\x1b[7m" + c + "\x1b[0m";
    } else if (i < n) {
      out += c;
    }
  }
  return out;
}

std::string ReadClipboard() {
  for (const char* cmd : {"wl-paste --no-newline 2>/dev/null",
                          "xclip -o -selection clipboard 2>/dev/null", "xsel -ob 2>/dev/null"}) {
    FILE* p = popen(cmd, "r");
    if (p == nullptr) continue;
    // A paste into one line; a clipboard tool that never stops gives nothing.
    lib::errors::Result<std::string> text = lib::fs::ReadFd(fileno(p), "clipboard", kMaxPaste);
    const int status = pclose(p);
    if (!text.ok() && lib::errors::Is(text.error(), lib::fs::ErrFileTooLarge())) return "";
    if (text.ok() && status == 0) return *text;
  }
  return "";
}

}  // namespace tq::autoprompt::term
