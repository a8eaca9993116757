#include "lib/gofmt/space.h"

#include <gtest/gtest.h>

namespace tq::lib::gofmt {
namespace {

TEST(IsSpace, UnicodeWhiteSpace) {
  for (char32_t r : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00a0', U'\u1680',
                     U'\u2000', U'\u200a', U'\u2028', U'\u2029', U'\u202f', U'\u205f', U'\u3000'}) {
    EXPECT_TRUE(IsSpace(r)) << static_cast<uint32_t>(r);
  }
  for (char32_t r : {U'a', U'\0', U'\u200b', U'\ufeff', U'\u180e'}) {
    EXPECT_FALSE(IsSpace(r)) << static_cast<uint32_t>(r);
  }
}

TEST(TrimSpace, UnicodeSpaces) {
  struct Case {
    std::string_view in;
    std::string_view right;  // TrimRightSpace
    std::string_view both;   // TrimSpace
  };
  const Case cases[] = {
      {"abc \t\n", "abc", "abc"},
      {"abc\xC2\xA0", "abc", "abc"},
      {"  ", "", ""},
      {"", "", ""},
      {"a\xC3\xA9", "a\xC3\xA9", "a\xC3\xA9"},
      {"\xE3\x80\x80 x \xC2\x85", "\xE3\x80\x80 x", "x"},
      {"\xC2 x\xC2", "\xC2 x\xC2", "\xC2 x\xC2"},  // invalid bytes are kept
      {"\xA0 ", "\xA0", "\xA0"},                   // a lone continuation byte is not a space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimRightSpace(c.in), c.right) << c.in;
    EXPECT_EQ(TrimSpace(c.in), c.both) << c.in;
  }
}

}  // namespace
}  // namespace tq::lib::gofmt
