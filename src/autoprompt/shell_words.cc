#include "autoprompt/shell_words.h"

namespace tq::autoprompt {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::vector<std::string>> ShellwordsParse(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (IsSpace(c)) {
      if (in_word) words.push_back(std::exchange(word, {}));
      in_word = false;
      ++i;
    } else if (c == '\\') {
      if (i + 1 >= text.size()) return std::nullopt;
      word += text[i + 1];
      in_word = true;
      i += 2;
    } else if (c == '\'' || c == '"') {
      size_t j = i + 1;
      in_word = true;
      while (j < text.size() && text[j] != c) {
        if (c == '"' && text[j] == '\\' && j + 1 < text.size()) ++j;
        word += text[j++];
      }
      if (j >= text.size()) return std::nullopt;
      i = j + 1;
    } else {
      word += c;
      in_word = true;
      ++i;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

lib::errors::Result<std::vector<std::string>> SplitCommandLine(std::string_view text) {
  const lib::errors::Error invalid = lib::errors::New("invalid command line string");
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool word_quoted = false;  // the word holds a quoted part (a digit check must fail)
  auto finish = [&] {
    if (in_word) words.push_back(std::exchange(word, {}));
    in_word = false;
    word_quoted = false;
  };
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (IsSpace(c)) {
      finish();
      ++i;
      continue;
    }
    if (c == ';' || c == '&' || c == '|' || c == '<' || c == '>') {
      if (c == '>' && in_word && !word_quoted && !word.empty() && word[0] >= '0' &&
          word[0] <= '9') {
        word.clear();
        in_word = false;
      }
      finish();
      return words;
    }
    in_word = true;
    if (c == '\\') {
      if (i + 1 >= text.size()) return invalid;
      word += text[i + 1];
      word_quoted = true;
      i += 2;
    } else if (c == '\'') {
      size_t end = text.find('\'', i + 1);
      if (end == std::string_view::npos) return invalid;
      word.append(text.substr(i + 1, end - i - 1));
      word_quoted = true;
      i = end + 1;
    } else if (c == '"') {
      size_t j = i + 1;
      while (j < text.size() && text[j] != '"') {
        if (text[j] == '\\' && j + 1 < text.size()) ++j;
        word += text[j++];
      }
      if (j >= text.size()) return invalid;
      word_quoted = true;
      i = j + 1;
    } else if (c == '`') {
      size_t end = text.find('`', i + 1);
      if (end == std::string_view::npos) return invalid;
      word.append(text.substr(i, end - i + 1));
      i = end + 1;
    } else if (c == '$' && i + 1 < text.size() && text[i + 1] == '(') {
      int depth = 0;
      size_t j = i;
      for (; j < text.size(); ++j) {
        if (text[j] == '(') ++depth;
        if (text[j] == ')' && --depth == 0) break;
      }
      if (j >= text.size()) return invalid;
      word.append(text.substr(i, j - i + 1));
      i = j + 1;
    } else if (c == '(' || c == ')') {
      return invalid;
    } else {
      word += c;
      ++i;
    }
  }
  finish();
  return words;
}

}  // namespace tq::autoprompt
