#include "lib/gofmt/quote.h"

#include <gtest/gtest.h>

namespace tq::lib::gofmt {
namespace {

TEST(Quote, EscapesLikeGo) {
  struct Case {
    std::string_view in;
    std::string_view quote;
    std::string_view ascii;
  };
  const Case cases[] = {
      {"", R"("")", R"("")"},
      {"plain text", R"("plain text")", R"("plain text")"},
      {"a\"b\\c", R"("a\"b\\c")", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")", R"("\a\b\f\n\r\t\v")"},
      {std::string_view("\x00\x01\x1f\x7f", 4), R"("\x00\x01\x1f\x7f")", R"("\x00\x01\x1f\x7f")"},
      {"привет", R"("привет")", R"("\u043f\u0440\u0438\u0432\u0435\u0442")"},
      {"☺", R"("☺")", R"("\u263a")"},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\"", R"("\U0001f600")"},
      // U+00A0 no-break space and U+00AD soft hyphen are not printable.
      {"a\xC2\xA0"
       "b\xC2\xAD",
       R"("a\u00a0b\u00ad")", R"("a\u00a0b\u00ad")"},
      {"\xEF\xBB\xBF"
       "x",
       R"("\ufeffx")", R"("\ufeffx")"},
      // Invalid UTF-8: each bad byte on its own; a surrogate's bytes too.
      {"\xff\xfe", R"("\xff\xfe")", R"("\xff\xfe")"},
      {"\xED\xA0\x80", R"("\xed\xa0\x80")", R"("\xed\xa0\x80")"},
      {"\xC3", R"("\xc3")", R"("\xc3")"},
      // A well-formed U+FFFD is printable and kept.
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\"", R"("\ufffd")"},
      // Unassigned and private-use runes are escaped.
      {"\xEE\x80\x80", R"("\ue000")", R"("\ue000")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quote(c.in), c.quote) << c.in;
    EXPECT_EQ(QuoteToAscii(c.in), c.ascii) << c.in;
  }
}

TEST(Quote, Runes) {
  EXPECT_EQ(QuoteRune('a'), "'a'");
  EXPECT_EQ(QuoteRune('\''), R"('\'')");
  EXPECT_EQ(QuoteRune('"'), "'\"'");
  EXPECT_EQ(QuoteRune('\n'), R"('\n')");
  EXPECT_EQ(QuoteRune(0x263A), "'☺'");
  EXPECT_EQ(QuoteRuneToAscii(0x263A), R"('\u263a')");
  EXPECT_EQ(QuoteRune(0xD800), "'\xEF\xBF\xBD'");  // an invalid rune becomes U+FFFD
}

TEST(Quote, Backquote) {
  struct Case {
    std::string_view in;
    bool can;
  };
  const Case cases[] = {
      {"", true},         {"a b\tc", true},        {"line\nbreak", false}, {"tick`", false},
      {"del\x7f", false}, {"\xEF\xBB\xBF", false}, {"\xff", false},        {"☺", true},
  };
  for (const Case& c : cases) EXPECT_EQ(CanBackquote(c.in), c.can) << c.in;
  EXPECT_EQ(QuoteBackquoted("help"), "`help`");
  EXPECT_EQ(QuoteBackquoted("a`b"), R"("a`b")");
}

TEST(IsPrint, Boundaries) {
  EXPECT_TRUE(IsPrint(' '));
  EXPECT_TRUE(IsPrint('~'));
  EXPECT_FALSE(IsPrint(0x7F));
  EXPECT_FALSE(IsPrint(0x85));
  EXPECT_FALSE(IsPrint(0xA0));
  EXPECT_TRUE(IsPrint(0xA1));
  EXPECT_FALSE(IsPrint(0x2028));  // line separator
  EXPECT_FALSE(IsPrint(0x3000));  // ideographic space
  EXPECT_TRUE(IsPrint(0x4E2D));
  EXPECT_FALSE(IsPrint(0x10FFFF));
}

}  // namespace
}  // namespace tq::lib::gofmt
