#include "autoprompt/parser.h"

#include <algorithm>

#include "autoprompt/shell_words.h"

namespace tq::autoprompt {
namespace {

bool IsLongFlag(const std::string& w) { return w.size() > 2 && w.rfind("--", 0) == 0; }

struct SplitFlag {
  std::string name;
  std::string value;
  bool has_eq = false;
};

SplitFlag SplitFlagWord(const std::string& w) {
  std::string body = w.substr(2);
  size_t eq = body.find('=');
  if (eq == std::string::npos) return {body, "", false};
  return {body.substr(0, eq), body.substr(eq + 1), true};
}

std::vector<std::string> SplitWhitespace(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!cur.empty()) out.push_back(std::exchange(cur, {}));
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

cli::Flag* LookupFlag(cli::Command* cmd, const std::string& name) {
  if (cmd == nullptr) return nullptr;
  if (cli::Flag* f = cmd->Flags().Lookup(name)) return f;
  if (cli::Flag* f = cmd->PersistentFlags().Lookup(name)) return f;
  return cmd->InheritedFlags().Lookup(name);
}

bool FlagWantsValue(cli::Command* cmd, const std::string& name) {
  cli::Flag* f = LookupFlag(cmd, name);
  return f == nullptr || f->value == nullptr || f->value->Type() != "bool";
}

cli::Command* FindSubcommand(cli::Command* cmd, const std::string& word) {
  if (cmd == nullptr) return nullptr;
  for (const auto& child : cmd->Commands()) {
    if (child->spec().hidden) continue;
    if (child->Name() == word) return child.get();
    for (const auto& alias : child->spec().aliases) {
      if (alias == word) return child.get();
    }
  }
  return nullptr;
}

bool HasSubcommands(cli::Command* cmd) {
  if (cmd == nullptr) return false;
  return std::any_of(cmd->Commands().begin(), cmd->Commands().end(),
                     [](const auto& c) { return !c->spec().hidden; });
}

Cursor ParseAt(const std::string& line, int cursor, cli::Command* root) {
  size_t at = cursor < 0 ? 0 : std::min(static_cast<size_t>(cursor), line.size());
  std::string text = line.substr(0, at);
  std::vector<std::string> complete;
  std::string word;
  if (!text.empty()) {
    std::vector<std::string> words;
    if (auto parsed = ShellwordsParse(text)) {
      words = std::move(*parsed);
    } else {
      words = SplitWhitespace(text);
    }
    char last = text.back();
    if (last == ' ' || last == '\t' || last == '\n' || last == '\r') {
      complete = std::move(words);
    } else if (!words.empty()) {
      word = words.back();
      words.pop_back();
      complete = std::move(words);
    }
  }

  Cursor c;
  cli::Command* cur = root;
  for (size_t i = 0; i < complete.size(); ++i) {
    const std::string& w = complete[i];
    c.tokens.push_back(w);
    if (IsLongFlag(w)) {
      SplitFlag f = SplitFlagWord(w);
      c.used_flags.insert(f.name);
      if (f.has_eq) continue;
      if (i + 1 < complete.size() && !IsLongFlag(complete[i + 1]) && FlagWantsValue(cur, f.name)) {
        c.tokens.push_back(complete[++i]);
      }
      continue;
    }
    if (cli::Command* child = FindSubcommand(cur, w)) cur = child;
  }

  if (!word.empty() && word.rfind("--", 0) != 0) {
    if (cli::Command* child = FindSubcommand(cur, word)) {
      c.tokens.push_back(word);
      word.clear();
      cur = child;
    }
  }
  c.cmd = cur;
  if (word.rfind("--", 0) == 0) {
    size_t eq = word.find('=');
    if (eq == std::string::npos) {
      std::string name = word.substr(2);
      if (!name.empty() && LookupFlag(cur, name) != nullptr && FlagWantsValue(cur, name)) {
        c.used_flags.insert(name);
        c.tokens.push_back(word);
        c.pos = PosState::kPosValue;
        c.current_flag = name;
        c.token = "";
      } else {
        c.pos = PosState::kPosFlag;
        c.token = word;
      }
    } else {
      c.pos = PosState::kPosValue;
      c.current_flag = word.substr(2, eq - 2);
      c.token = word.substr(eq + 1);
    }
  } else {
    c.token = word;
    if (!complete.empty() && IsLongFlag(complete.back()) &&
        !SplitFlagWord(complete.back()).has_eq) {
      std::string name = SplitFlagWord(complete.back()).name;
      if (FlagWantsValue(cur, name)) {
        c.pos = PosState::kPosValue;
        c.current_flag = name;
      } else {
        c.pos = PosState::kPosFlag;
      }
    } else {
      c.pos = HasSubcommands(cur) ? PosState::kPosSubcommand : PosState::kPosFlag;
    }
  }
  c.token_cursor_pos = static_cast<int>(c.token.size());
  return c;
}

}  // namespace tq::autoprompt
