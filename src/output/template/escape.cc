#include "output/template/escape.h"

#include "lib/gofmt/quote.h"
#include "lib/gofmt/utf8.h"

namespace tq::output::tmpl {
namespace {

namespace gofmt = ::tq::lib::gofmt;

constexpr char kUpperHex[] = "0123456789ABCDEF";

bool JSIsSpecial(unsigned char c) {
  switch (c) {
    case '\\':
    case '\'':
    case '"':
    case '<':
    case '>':
    case '&':
    case '=':
      return true;
    default:
      return c < ' ' || c >= 0x80;
  }
}

}  // namespace

std::string HTMLEscapeString(std::string_view s) {
  if (s.find_first_of(std::string_view("'\"&<>\0", 6)) == std::string_view::npos)
    return std::string(s);
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\0':
        out += "\xEF\xBF\xBD";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string JSEscapeString(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!JSIsSpecial(c)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (c < 0x80) {
      switch (c) {
        case '\\':
          out += "\\\\";
          break;
        case '\'':
          out += "\\'";
          break;
        case '"':
          out += "\\\"";
          break;
        case '<':
          out += "\\u003C";
          break;
        case '>':
          out += "\\u003E";
          break;
        case '&':
          out += "\\u0026";
          break;
        case '=':
          out += "\\u003D";
          break;
        default:
          out += "\\u00";
          out.push_back(kUpperHex[c >> 4]);
          out.push_back(kUpperHex[c & 0xF]);
      }
      continue;
    }
    auto d = gofmt::DecodeRune(s.substr(i));
    if (gofmt::IsPrint(d.rune)) {
      out.append(s.substr(i, d.width));
    } else {
      std::string hex;
      for (char32_t r = d.rune; r != 0 || hex.size() < 4; r >>= 4) {
        hex.insert(hex.begin(), kUpperHex[r & 0xF]);
      }
      out += "\\u" + hex;
    }
    i += d.width - 1;
  }
  return out;
}

std::string URLQueryEscape(std::string_view s) {
  std::string out;
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kUpperHex[c >> 4]);
      out.push_back(kUpperHex[c & 0xF]);
    }
  }
  return out;
}

}  // namespace tq::output::tmpl
