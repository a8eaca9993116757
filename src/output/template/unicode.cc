#include "output/template/unicode.h"

#include <algorithm>
#include <iterator>

namespace tq::output::tmpl {
namespace {

struct RuneRange {
  char32_t lo, hi;
};

#include "output/template/unicode_tables.inc"

template <size_t N>
bool InRanges(const RuneRange (&ranges)[N], char32_t r) {
  auto it = std::upper_bound(std::begin(ranges), std::end(ranges), r,
                             [](char32_t v, const RuneRange& range) { return v < range.lo; });
  return it != std::begin(ranges) && r <= std::prev(it)->hi;
}

}  // namespace

bool IsLetter(char32_t r) {
  if (r < 0x80) return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z');
  return InRanges(kLetterRanges, r);
}

bool IsDigit(char32_t r) {
  if (r < 0x80) return r >= '0' && r <= '9';
  return InRanges(kDigitRanges, r);
}

}  // namespace tq::output::tmpl
