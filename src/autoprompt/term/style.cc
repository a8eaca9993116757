#include "autoprompt/term/style.h"

#include "autoprompt/term/width.h"

namespace tq::autoprompt::term {
namespace {

std::string Colour(int n, int base) {
  if (n < 8) return std::to_string(base + n);
  if (n < 16) return std::to_string(base + 60 + n - 8);
  return std::to_string(base + 8) + ";5;" + std::to_string(n);
}

}  // namespace

std::string Style::Render(std::string_view text) const {
  std::string codes;
  auto add = [&codes](const std::string& c) {
    if (!codes.empty()) codes += ';';
    codes += c;
  };
  if (bold) add("1");
  if (faint) add("2");
  if (italic) add("3");
  if (fg >= 0) add(Colour(fg, 30));
  if (bg >= 0) add(Colour(bg, 40));
  if (codes.empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    if (!line.empty()) out += "\x1b[" + codes + "m" + std::string(line) + "\x1b[0m";
    if (nl == std::string_view::npos) break;
    out += '\n';
    start = nl + 1;
  }
  return out;
}

std::string StripEscapes(std::string_view s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    if (size_t n = EscapeLength(s.substr(i))) {
      i += n;
      continue;
    }
    out += s[i++];
  }
  return out;
}

}  // namespace tq::autoprompt::term
