// UTF-8 decoding with Go's rules: an invalid or truncated sequence decodes as
// U+FFFD with width 1, so every byte of bad input is seen exactly once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tq::lib::gofmt {

inline constexpr char32_t kRuneError = 0xFFFD;
inline constexpr char32_t kMaxRune = 0x10FFFF;

struct DecodedRune {
  char32_t rune;
  size_t width;  // bytes consumed; 0 only for empty input
};

// Decodes the first rune of `s`. Empty input gives {kRuneError, 0}; invalid
// input (bad lead byte, bad continuation, overlong form, surrogate, above
// U+10FFFF) gives {kRuneError, 1}.
DecodedRune DecodeRune(std::string_view s);

// Appends the UTF-8 form of `r`; runes that are not valid (surrogates, above
// U+10FFFF) are written as U+FFFD.
void AppendRune(std::string* out, char32_t r);

// Number of runes in `s`, counting each invalid byte as one rune.
size_t RuneCount(std::string_view s);

// True when `s` is entirely well-formed UTF-8.
bool ValidUtf8(std::string_view s);

}  // namespace tq::lib::gofmt
