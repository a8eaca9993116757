#include "flags/help_text.h"

#include <re2/re2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace tq::flags {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

std::string TrimSpaces(std::string_view text) {
  std::string out;
  for (std::string_view w : Words(text)) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

std::string PrepareHelp(std::string_view raw) {
  if (raw.empty()) return "";
  static std::mutex mu;
  static auto* cache = new std::map<std::string, std::string, std::less<>>();
  {
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache->find(raw);
    if (it != cache->end()) return it->second;
  }
  static const RE2 kDocsLink(R"(\[.*?\]\(/docs/.*?\))");
  static const RE2 kLink(R"(\[(.*?)\]\((.*?)\))");
  std::string text(raw);
  RE2::GlobalReplace(&text, kDocsLink, "documentation");
  RE2::GlobalReplace(&text, kLink, "\\1");
  std::string result = TrimSpaces(text);
  std::lock_guard<std::mutex> lock(mu);
  cache->emplace(std::string(raw), result);
  return result;
}

int TerminalWidth() {
  static const int width = [] {
    if (isatty(STDOUT_FILENO) == 0) return 0;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col < 1) return 0;
    return static_cast<int>(ws.ws_col);
  }();
  return width;
}

int HelpLineWidth(std::string_view indent, int terminal_width) {
  if (terminal_width <= 0) return 0;
  int w = terminal_width - static_cast<int>(indent.size()) - 16;
  return w < 20 ? 20 : w;
}

std::vector<std::string> WrapText(std::string_view text, int width) {
  if (width < 1) return {std::string(text)};
  std::vector<std::string> lines;
  std::string line;
  size_t line_len = 0;
  for (std::string_view w : Words(text)) {
    size_t wl = CharCount(w);
    if (line.empty()) {
      line = w;
      line_len = wl;
    } else if (line_len + 1 + wl <= static_cast<size_t>(width)) {
      line += ' ';
      line += w;
      line_len += 1 + wl;
    } else {
      lines.push_back(std::move(line));
      line = w;
      line_len = wl;
    }
  }
  lines.push_back(std::move(line));
  return lines;
}

void WriteHelp(std::string* out, std::string_view indent, std::string_view text,
               int terminal_width) {
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  text = text.substr(b, e - b);
  if (text.empty()) return;
  int width = HelpLineWidth(indent, terminal_width);
  if (width < 1) {
    out->append(indent).append(text).append("\n");
    return;
  }
  for (const std::string& line : WrapText(text, width)) {
    out->append(indent).append(line).append("\n");
  }
}

}  // namespace tq::flags
