#include "autoprompt/parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "autoprompt/shell_words.h"
#include "autoprompt/test_tree.h"

namespace tq::autoprompt {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

struct CursorCase {
  std::string line;
  PosState pos;
  std::string cmd;  // command path
  std::string token;
  std::string flag;
  std::vector<std::string> tokens;
  std::vector<std::string> used;
};

class ParseAtTest : public ::testing::TestWithParam<CursorCase> {};

TEST_P(ParseAtTest, ReadsTheLineBeforeTheCursor) {
  testing::TestTree t = testing::MakeTestTree();
  const CursorCase& tc = GetParam();
  Cursor c = ParseAt(tc.line, static_cast<int>(tc.line.size()), t.root.get());
  EXPECT_EQ(c.pos, tc.pos);
  ASSERT_NE(c.cmd, nullptr);
  EXPECT_EQ(c.cmd->CommandPath(), tc.cmd);
  EXPECT_EQ(c.token, tc.token);
  EXPECT_EQ(c.token_cursor_pos, static_cast<int>(tc.token.size()));
  EXPECT_EQ(c.current_flag, tc.flag);
  EXPECT_THAT(c.tokens, ElementsAreArray(tc.tokens));
  EXPECT_THAT(c.used_flags, ElementsAreArray(tc.used));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseAtTest,
    ::testing::Values(
        CursorCase{"", PosState::kPosSubcommand, "tq", "", "", {}, {}},
        CursorCase{"comp", PosState::kPosSubcommand, "tq", "comp", "", {}, {}},
        CursorCase{"compute", PosState::kPosSubcommand, "tq compute", "", "", {"compute"}, {}},
        CursorCase{"ruz", PosState::kPosSubcommand, "tq compute", "", "", {"ruz"}, {}},
        CursorCase{"compute instance get ",
                   PosState::kPosFlag,
                   "tq compute instance get",
                   "",
                   "",
                   {"compute", "instance", "get"},
                   {}},
        CursorCase{"compute --profile ",
                   PosState::kPosValue,
                   "tq compute",
                   "",
                   "profile",
                   {"compute", "--profile"},
                   {"profile"}},
        CursorCase{"compute instance get --fol",
                   PosState::kPosFlag,
                   "tq compute instance get",
                   "--fol",
                   "",
                   {"compute", "instance", "get"},
                   {}},
        CursorCase{"compute instance get --folder-id",
                   PosState::kPosValue,
                   "tq compute instance get",
                   "",
                   "folder-id",
                   {"compute", "instance", "get", "--folder-id"},
                   {"folder-id"}},
        CursorCase{"compute instance get --folder-id=abc",
                   PosState::kPosValue,
                   "tq compute instance get",
                   "abc",
                   "folder-id",
                   {"compute", "instance", "get"},
                   {}},
        CursorCase{"compute instance get --folder-id ab",
                   PosState::kPosValue,
                   "tq compute instance get",
                   "ab",
                   "folder-id",
                   {"compute", "instance", "get", "--folder-id"},
                   {"folder-id"}},
        CursorCase{"compute instance get --async ",
                   PosState::kPosFlag,
                   "tq compute instance get",
                   "",
                   "",
                   {"compute", "instance", "get", "--async"},
                   {"async"}},
        CursorCase{"compute instance get --folder-id x --name n --async ",
                   PosState::kPosFlag,
                   "tq compute instance get",
                   "",
                   "",
                   {"compute", "instance", "get", "--folder-id", "x", "--name", "n", "--async"},
                   {"async", "folder-id", "name"}},
        // An unclosed quote falls back to splitting at white space.
        CursorCase{
            "compute 'inst", PosState::kPosSubcommand, "tq compute", "'inst", "", {"compute"}, {}},
        // A hidden child is never found; an unknown flag takes a value.
        CursorCase{"secretsvc ", PosState::kPosSubcommand, "tq", "", "", {"secretsvc"}, {}},
        CursorCase{"compute --unknown ",
                   PosState::kPosValue,
                   "tq compute",
                   "",
                   "unknown",
                   {"compute", "--unknown"},
                   {"unknown"}}));

TEST(ParseAtTest, ClampsTheCursor) {
  testing::TestTree t = testing::MakeTestTree();
  EXPECT_EQ(ParseAt("comp", 99, t.root.get()).token, "comp");
  Cursor c = ParseAt("compute", -3, t.root.get());
  EXPECT_EQ(c.token, "");
  EXPECT_EQ(c.cmd, t.root.get());
  EXPECT_THAT(c.tokens, IsEmpty());
  // The text after the cursor plays no part.
  EXPECT_EQ(ParseAt("compute instance", 4, t.root.get()).token, "comp");
}

TEST(SplitCommandLineTest, ReadsTheLineAsAShellWould) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  for (const Case& tc : std::vector<Case>{
           {"", {}},
           {"  a   b\tc\n", {"a", "b", "c"}},
           {"a 'b c' \"d e\"", {"a", "b c", "d e"}},
           {"'it'\\''s'", {"it's"}},
           {"'a\\b'", {"a\\b"}},
           {"\"a\\\"b\"", {"a\"b"}},
           {"x''y ''", {"xy", ""}},
           {"a\\ b", {"a b"}},
           {"a; rm -rf /", {"a"}},
           {"a && b", {"a"}},
           {"a | b", {"a"}},
           {"a 2>/dev/null", {"a"}},
           {"a x2>f", {"a", "x2"}},
           {"echo `date +%s` $(ls -l)", {"echo", "`date +%s`", "$(ls -l)"}},
       }) {
    auto words = SplitCommandLine(tc.line);
    ASSERT_TRUE(words.ok()) << tc.line << ": " << words.error();
    EXPECT_THAT(*words, ElementsAreArray(tc.words)) << tc.line;
  }
  for (const char* bad : {"'open", "\"open", "`open", "$(open", "a\\", "(x)", "a)"}) {
    auto words = SplitCommandLine(bad);
    ASSERT_FALSE(words.ok()) << bad;
    EXPECT_EQ(words.error().Text(), "invalid command line string");
  }
}

TEST(ShellwordsParseTest, FailsOnUnclosedQuotes) {
  EXPECT_THAT(*ShellwordsParse("a 'b c'"), ElementsAre("a", "b c"));
  EXPECT_FALSE(ShellwordsParse("a 'b").has_value());
  EXPECT_FALSE(ShellwordsParse("a\\").has_value());
}

}  // namespace
}  // namespace tq::autoprompt
