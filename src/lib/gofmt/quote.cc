#include "lib/gofmt/quote.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "lib/gofmt/utf8.h"

namespace tq::lib::gofmt {
namespace {

struct RuneRange {
  uint32_t lo;
  uint32_t hi;
};

constexpr RuneRange kPrintRanges[] = {
#include "lib/gofmt/isprint_table.inc"
};

constexpr char kLowerHex[] = "0123456789abcdef";

void AppendEscapedRune(std::string* out, char32_t r, char quote, bool ascii_only) {
  if (r == static_cast<char32_t>(quote) || r == '\\') {
    out->push_back('\\');
    out->push_back(static_cast<char>(r));
    return;
  }
  if (ascii_only) {
    if (r < 0x80 && IsPrint(r)) {
      out->push_back(static_cast<char>(r));
      return;
    }
  } else if (IsPrint(r)) {
    AppendRune(out, r);
    return;
  }
  switch (r) {
    case '\a':
      *out += "\\a";
      return;
    case '\b':
      *out += "\\b";
      return;
    case '\f':
      *out += "\\f";
      return;
    case '\n':
      *out += "\\n";
      return;
    case '\r':
      *out += "\\r";
      return;
    case '\t':
      *out += "\\t";
      return;
    case '\v':
      *out += "\\v";
      return;
    default:
      break;
  }
  if (r < ' ' || r == 0x7F) {
    *out += "\\x";
    out->push_back(kLowerHex[(r >> 4) & 0xF]);
    out->push_back(kLowerHex[r & 0xF]);
    return;
  }
  if (r > kMaxRune || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  if (r < 0x10000) {
    *out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out->push_back(kLowerHex[(r >> shift) & 0xF]);
  } else {
    *out += "\\U";
    for (int shift = 28; shift >= 0; shift -= 4) out->push_back(kLowerHex[(r >> shift) & 0xF]);
  }
}

std::string QuoteWith(std::string_view s, char quote, bool ascii_only) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back(quote);
  while (!s.empty()) {
    DecodedRune d = DecodeRune(s);
    if (d.width == 1 && d.rune == kRuneError) {
      const auto byte = static_cast<unsigned char>(s[0]);
      out += "\\x";
      out.push_back(kLowerHex[byte >> 4]);
      out.push_back(kLowerHex[byte & 0xF]);
    } else {
      AppendEscapedRune(&out, d.rune, quote, ascii_only);
    }
    s.remove_prefix(d.width);
  }
  out.push_back(quote);
  return out;
}

std::string QuoteRuneWith(char32_t r, bool ascii_only) {
  if (r > kMaxRune || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  std::string out = "'";
  AppendEscapedRune(&out, r, '\'', ascii_only);
  out.push_back('\'');
  return out;
}

}  // namespace

bool IsPrint(char32_t r) {
  if (r < 0x80) return r >= 0x20 && r < 0x7F;
  auto it = std::upper_bound(std::begin(kPrintRanges), std::end(kPrintRanges), r,
                             [](char32_t v, const RuneRange& range) { return v < range.lo; });
  if (it == std::begin(kPrintRanges)) return false;
  --it;
  return r <= it->hi;
}

std::string Quote(std::string_view s) { return QuoteWith(s, '"', false); }
std::string QuoteToAscii(std::string_view s) { return QuoteWith(s, '"', true); }
std::string QuoteRune(char32_t r) { return QuoteRuneWith(r, false); }
std::string QuoteRuneToAscii(char32_t r) { return QuoteRuneWith(r, true); }

bool CanBackquote(std::string_view s) {
  while (!s.empty()) {
    DecodedRune d = DecodeRune(s);
    s.remove_prefix(d.width);
    if (d.width > 1) {
      if (d.rune == 0xFEFF) return false;  // an invisible byte-order mark
      continue;
    }
    if (d.rune == kRuneError) return false;
    if ((d.rune < ' ' && d.rune != '\t') || d.rune == '`' || d.rune == 0x7F) return false;
  }
  return true;
}

std::string QuoteBackquoted(std::string_view s) {
  if (CanBackquote(s)) return "`" + std::string(s) + "`";
  return Quote(s);
}

}  // namespace tq::lib::gofmt
