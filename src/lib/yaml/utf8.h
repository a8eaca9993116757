// Character classes of the YAML writer over UTF-8 text. Every function takes the text and a
// byte position and is false past the end.
#pragma once

#include <string_view>

namespace tq::lib::yaml::utf8 {

// Bytes in the character that starts with this byte (1 for a stray continuation byte).
inline size_t Width(char c) {
  auto b = static_cast<unsigned char>(c);
  if ((b & 0x80) == 0x00) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

inline unsigned char At(std::string_view s, size_t i) {
  return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

inline bool IsSpace(std::string_view s, size_t i) { return i < s.size() && s[i] == ' '; }

inline bool IsBlank(std::string_view s, size_t i) {
  return i < s.size() && (s[i] == ' ' || s[i] == '\t');
}

// CR, LF, NEL (U+0085), LS (U+2028), PS (U+2029).
inline bool IsBreak(std::string_view s, size_t i) {
  if (i >= s.size()) return false;
  unsigned char b = At(s, i);
  return b == '\r' || b == '\n' || (b == 0xC2 && At(s, i + 1) == 0x85) ||
         (b == 0xE2 && At(s, i + 1) == 0x80 && (At(s, i + 2) == 0xA8 || At(s, i + 2) == 0xA9));
}

// A blank, a break, a NUL byte or the end.
inline bool IsBlankZ(std::string_view s, size_t i) {
  return i >= s.size() || IsBlank(s, i) || IsBreak(s, i) || s[i] == '\0';
}

inline bool IsBom(std::string_view s, size_t i) {
  return At(s, i) == 0xEF && At(s, i + 1) == 0xBB && At(s, i + 2) == 0xBF;
}

// LF, printable ASCII, and the characters from U+00A0 to U+FFFD except surrogates, the BOM
// and U+FFFE/U+FFFF. Tabs, other controls and characters beyond U+FFFF are not printable and
// so are written escaped inside double quotes.
inline bool IsPrintable(std::string_view s, size_t i) {
  unsigned char b = At(s, i);
  unsigned char b1 = At(s, i + 1);
  unsigned char b2 = At(s, i + 2);
  return b == 0x0A || (b >= 0x20 && b <= 0x7E) || (b == 0xC2 && b1 >= 0xA0) ||
         (b > 0xC2 && b < 0xED) || (b == 0xED && b1 < 0xA0) || b == 0xEE ||
         (b == 0xEF && !(b1 == 0xBB && b2 == 0xBF) && !(b1 == 0xBF && (b2 == 0xBE || b2 == 0xBF)));
}

// The code point of the (valid) character at i.
inline char32_t Decode(std::string_view s, size_t i) {
  size_t w = Width(s[i]);
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t v = At(s, i) & kLeadMask[w];
  for (size_t k = 1; k < w; ++k) v = (v << 6) | (At(s, i + k) & 0x3F);
  return v;
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool Valid(std::string_view s);

}  // namespace tq::lib::yaml::utf8
