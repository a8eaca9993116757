#include "interactive/shell_quote.h"

namespace tq::interactive {

ShellKind ShellByName(std::string_view name) {
  constexpr std::string_view kBlanks = " \t\n\r\v\f";
  size_t first = name.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return ShellKind::kOther;
  name = name.substr(first, name.find_last_not_of(kBlanks) - first + 1);
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "bash") return ShellKind::kBash;
  if (lower == "zsh") return ShellKind::kZsh;
  if (lower == "fish") return ShellKind::kFish;
  return ShellKind::kOther;
}

bool IsBareSafe(std::string_view s) {
  constexpr std::string_view kSafe = "@%+=:,./_-";
  for (char c : s) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && kSafe.find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::string AnsiCQuote(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "$'";
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += ch;
        }
    }
  }
  out += '\'';
  return out;
}

std::string PosixQuote(std::string_view s) {
  if (s.empty()) return "''";
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return AnsiCQuote(s);
  }
  if (IsBareSafe(s)) return std::string(s);
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::string FishQuote(std::string_view s) {
  if (s.empty()) return "''";
  if (IsBareSafe(s)) return std::string(s);
  std::string out = "'";
  for (char c : s) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  out += '\'';
  return out;
}

std::string QuoteArg(ShellKind kind, std::string_view arg) {
  return kind == ShellKind::kFish ? FishQuote(arg) : PosixQuote(arg);
}

std::string CommandLine(ShellKind kind, std::string_view program,
                        const std::vector<std::string>& args) {
  std::string line(program);
  for (const std::string& arg : args) {
    line += ' ';
    line += QuoteArg(kind, arg);
  }
  return line;
}

}  // namespace tq::interactive
