#include "autoprompt/term/width.h"

#include "lib/gofmt/utf8.h"

namespace tq::autoprompt::term {

int RuneWidth(char32_t r) {
  if (r < 0x20 || (r >= 0x7f && r < 0xa0)) return 0;
  if ((r >= 0x0300 && r <= 0x036f) || r == 0x200b || (r >= 0xfe00 && r <= 0xfe0f)) return 0;
  const bool wide = (r >= 0x1100 && r <= 0x115f) || (r >= 0x2e80 && r <= 0x303e) ||
                    (r >= 0x3041 && r <= 0x33ff) || (r >= 0x3400 && r <= 0x4dbf) ||
                    (r >= 0x4e00 && r <= 0x9fff) || (r >= 0xa000 && r <= 0xa4cf) ||
                    (r >= 0xac00 && r <= 0xd7a3) || (r >= 0xf900 && r <= 0xfaff) ||
                    (r >= 0xfe30 && r <= 0xfe4f) || (r >= 0xff00 && r <= 0xff60) ||
                    (r >= 0xffe0 && r <= 0xffe6) || (r >= 0x1f300 && r <= 0x1f64f) ||
                    (r >= 0x1f900 && r <= 0x1f9ff) || (r >= 0x20000 && r <= 0x3fffd);
  return wide ? 2 : 1;
}

size_t EscapeLength(std::string_view s) {
  if (s.empty() || s[0] != '\x1b') return 0;
  if (s.size() < 2) return 1;
  if (s[1] != '[') return 2;
  for (size_t i = 2; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x40 && c <= 0x7e) return i + 1;
  }
  return s.size();
}

int StringWidth(std::string_view s) {
  int width = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (size_t n = EscapeLength(s.substr(i))) {
      i += n;
      continue;
    }
    lib::gofmt::DecodedRune r = lib::gofmt::DecodeRune(s.substr(i));
    width += RuneWidth(r.rune);
    i += r.width == 0 ? 1 : r.width;
  }
  return width;
}

std::string Truncate(std::string_view s, int width) {
  if (width < 1) return "";
  if (StringWidth(s) <= width) return std::string(s);
  if (width == 1) return "…";
  std::string out;
  int used = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (size_t n = EscapeLength(s.substr(i))) {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    lib::gofmt::DecodedRune r = lib::gofmt::DecodeRune(s.substr(i));
    size_t len = r.width == 0 ? 1 : r.width;
    int w = RuneWidth(r.rune);
    if (used + w > width - 1) break;
    used += w;
    out.append(s.substr(i, len));
    i += len;
  }
  return out + "…";
}

std::string PadRight(std::string_view s, int width) {
  std::string out(s);
  int w = StringWidth(s);
  if (w < width) out.append(static_cast<size_t>(width - w), ' ');
  return out;
}

}  // namespace tq::autoprompt::term
