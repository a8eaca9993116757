// JSON string literals as Go's encoders write them.
#pragma once

#include <string>
#include <string_view>

namespace tq::lib::gofmt {

struct JsonStringOptions {
  bool escape_html = false;            // "<", ">" and "&" as \u003c, \u003e, \u0026
  bool escape_line_separators = true;  // U+2028 and U+2029 as \u2028, \u2029
  bool fail_on_invalid_utf8 = false;   // else each invalid byte becomes U+FFFD
  bool escape_invalid_utf8 = false;    // U+FFFD written as \ufffd rather than its bytes
  bool short_backspace_formfeed = true;  // \b and \f; else \u0008 and \u000c
};

// Appends `s` quoted: '"' and '\' escaped, control characters as \n, \r, \t (\b, \f) or
// \u00XX, the rest as the options say. False (with `out` partly written) only when
// `fail_on_invalid_utf8` is set and `s` is not valid UTF-8.
bool AppendJsonString(std::string* out, std::string_view s, const JsonStringOptions& options);

}  // namespace tq::lib::gofmt
