#include "flags/help_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tq::flags {
namespace {

TEST(PrepareHelpTest, Links) {
  struct Case {
    std::string raw, want;
  };
  std::vector<Case> cases = {
      {"", ""},
      {"Use [the guide](/docs/compute/x) or [AIP-160](aip/160)", "Use documentation or AIP-160"},
      // The first pattern runs from the first link's bracket to the /docs/ link.
      {"Use [AIP-160](aip/160) or [the guide](/docs/compute/x)", "Use documentation"},
      {"Spread\n  over   several\tlines.\n", "Spread over several lines."},
      // A link split by a line break is left alone.
      {"[the\nguide](/docs/x)", "[the guide](/docs/x)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrepareHelp(c.raw), c.want) << c.raw;
    EXPECT_EQ(PrepareHelp(c.raw), c.want) << "cached: " << c.raw;
  }
}

TEST(WrapTextTest, GreedyFill) {
  EXPECT_THAT(WrapText("abc def ghi", 7), ::testing::ElementsAre("abc def", "ghi"));
  EXPECT_THAT(WrapText("abc def ghi", 2), ::testing::ElementsAre("abc", "def", "ghi"));
  EXPECT_THAT(WrapText("abc def ghi", 0), ::testing::ElementsAre("abc def ghi"));
  EXPECT_THAT(WrapText("   ", 5), ::testing::ElementsAre(""));
  // Characters, not bytes.
  EXPECT_THAT(WrapText("äöü äöü", 7), ::testing::ElementsAre("äöü äöü"));
}

TEST(WriteHelpTest, WidthFromTerminal) {
  EXPECT_EQ(HelpLineWidth("    ", 80), 60);
  EXPECT_EQ(HelpLineWidth("          ", 30), 20);
  EXPECT_EQ(HelpLineWidth("    ", 0), 0);

  std::string out;
  WriteHelp(&out, "  ", "  one two three  ", 0);
  EXPECT_EQ(out, "  one two three\n");
  out.clear();
  WriteHelp(&out, "  ", std::string(30, 'x') + " y", 38);  // width 20
  EXPECT_EQ(out, "  " + std::string(30, 'x') + "\n  y\n");
  out.clear();
  WriteHelp(&out, "  ", " \n ", 80);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace tq::flags
