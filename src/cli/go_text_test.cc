#include "cli/go_text.h"

#include <gtest/gtest.h>

namespace tq::cli {
namespace {

TEST(Quote, EscapesLikeTheMessagesDo) {
  struct Case {
    std::string_view in;
    std::string_view want;
  };
  const Case cases[] = {
      {"abc", "\"abc\""},
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\there\n", "\"tab\\there\\n\""},
      {"\x01\x7f", "\"\\x01\\x7f\""},
      {"h\xC3\xA9llo", "\"h\xC3\xA9llo\""},  // printable non-ASCII stays
      {"\xC2\xA0", "\"\\u00a0\""},           // no-break space is escaped
      {"bad\xFFutf8", "\"bad\\xffutf8\""},   // invalid bytes one by one
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"\xEF\xBB\xBF", "\"\\ufeff\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.in;
}

TEST(Quote, Runes) {
  EXPECT_EQ(QuoteRune('x'), "'x'");
  EXPECT_EQ(QuoteRune('\''), "'\\''");
  EXPECT_EQ(QuoteRune('\n'), "'\\n'");
  // A byte of a multi-byte character read on its own is that code point.
  EXPECT_EQ(QuoteRune(0xC3), "'\xC3\x83'");
}

TEST(Quote, BackquotedLists) {
  EXPECT_EQ(FormatListBackquoted({"foo", "b`ar", "x\ny"}), "[`foo` \"b`ar\" \"x\\ny\"]");
  EXPECT_EQ(FormatListBackquoted({}), "[]");
  EXPECT_EQ(FormatList({"a", "b"}), "[a b]");
}

TEST(TrimRightSpace, UnicodeSpaces) {
  EXPECT_EQ(TrimRightSpace("abc \t\n"), "abc");
  EXPECT_EQ(TrimRightSpace("abc\xC2\xA0"), "abc");
  EXPECT_EQ(TrimRightSpace("  "), "");
  EXPECT_EQ(TrimRightSpace("a\xC3\xA9"), "a\xC3\xA9");
}

}  // namespace
}  // namespace tq::cli
