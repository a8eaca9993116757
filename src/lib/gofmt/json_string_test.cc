#include "lib/gofmt/json_string.h"

#include <gtest/gtest.h>

namespace tq::lib::gofmt {
namespace {

TEST(JsonString, EscapesAsGoEncodersDo) {
  struct Case {
    std::string_view in;
    JsonStringOptions options;
    std::string_view want;  // empty: refused
  };
  const JsonStringOptions go{.escape_html = true};
  const JsonStringOptions proto{.escape_line_separators = false};
  const JsonStringOptions strict{.fail_on_invalid_utf8 = true};
  const JsonStringOptions escaped{.escape_invalid_utf8 = true};
  const JsonStringOptions long_controls{.short_backspace_formfeed = false};
  const Case cases[] = {
      {"a\"b\\c", {}, R"("a\"b\\c")"},
      {"\n\r\t\b\f\x01\x1f", {}, R"("\n\r\t\b\f\u0001\u001f")"},
      {"<a&b>", {}, R"("<a&b>")"},
      {"<a&b>", go, R"("\u003ca\u0026b\u003e")"},
      {"x\u2028y\u2029", {}, R"("x\u2028y\u2029")"},
      {"x\u2028y", proto, "\"x\u2028y\""},
      {"\xff", {}, "\"\xEF\xBF\xBD\""},
      {"a\xe2\x82", {}, "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xff", strict, ""},
      {"é€😀", strict, "\"é€😀\""},
      {"a\xff" "b", escaped, R"("a\ufffdb")"},
      {"\b\f\n\x01", long_controls, R"("\u0008\u000c\n\u0001")"},
  };
  for (const Case& c : cases) {
    std::string out;
    bool ok = AppendJsonString(&out, c.in, c.options);
    if (c.want.empty()) {
      EXPECT_FALSE(ok) << c.in;
    } else {
      EXPECT_TRUE(ok) << c.in;
      EXPECT_EQ(out, c.want) << c.in;
    }
  }
}

}  // namespace
}  // namespace tq::lib::gofmt
