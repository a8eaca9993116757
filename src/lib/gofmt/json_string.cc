#include "lib/gofmt/json_string.h"

#include "lib/gofmt/utf8.h"

namespace tq::lib::gofmt {

bool AppendJsonString(std::string* out, std::string_view s, const JsonStringOptions& options) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out->append("\\\"");
          break;
        case '\\':
          out->append("\\\\");
          break;
        case '\n':
          out->append("\\n");
          break;
        case '\r':
          out->append("\\r");
          break;
        case '\t':
          out->append("\\t");
          break;
        case '\b':
        case '\f':
          if (options.short_backspace_formfeed) {
            out->append(c == '\b' ? "\\b" : "\\f");
            break;
          }
          [[fallthrough]];
        default:
          if (c < 0x20 || (options.escape_html && (c == '<' || c == '>' || c == '&'))) {
            out->append("\\u00");
            out->push_back(kHex[c >> 4]);
            out->push_back(kHex[c & 0xf]);
          } else {
            out->push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    DecodedRune r = DecodeRune(s.substr(i));
    if (r.rune == kRuneError && r.width <= 1) {
      if (options.fail_on_invalid_utf8) return false;
      out->append(options.escape_invalid_utf8 ? "\\ufffd" : "\xEF\xBF\xBD");
      i += 1;
      continue;
    }
    if (options.escape_line_separators && (r.rune == 0x2028 || r.rune == 0x2029)) {
      out->append(r.rune == 0x2028 ? "\\u2028" : "\\u2029");
    } else {
      out->append(s.substr(i, r.width));
    }
    i += r.width;
  }
  out->push_back('"');
  return true;
}

}  // namespace tq::lib::gofmt
