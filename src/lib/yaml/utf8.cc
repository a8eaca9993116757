#include "lib/yaml/utf8.h"

namespace tq::lib::yaml::utf8 {

bool Valid(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char b = At(s, i);
    size_t w = 0;
    char32_t min = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      w = 2;
      min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      w = 3;
      min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      w = 4;
      min = 0x10000;
    } else {
      return false;
    }
    if (i + w > s.size()) return false;
    for (size_t k = 1; k < w; ++k) {
      if ((At(s, i + k) & 0xC0) != 0x80) return false;
    }
    char32_t v = Decode(s, i);
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    i += w;
  }
  return true;
}

}  // namespace tq::lib::yaml::utf8
