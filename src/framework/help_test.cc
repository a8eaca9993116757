#include "framework/help.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "framework/golden.h"
#include "framework/test_tree.h"
#include "lib/fs/test_dir.h"

namespace tq::framework {
namespace {

using testing::Env;
using testing::ExpectGolden;
using testing::MakeTree;

// The help text of the command the words name, at `width`.
std::string HelpAt(testing::Tree& tree, Env& env, std::vector<std::string> words, int width) {
  auto root = tree.root->ParserCommand(Context::Background());
  cli::Command* cmd = root->Find(words).command;
  auto help = NewHelp(root.get(), &env.deps, width);
  root->SetHelpCommand(MakeHelpCommand(root.get(), help));
  root->InitDefaultHelpCmd();
  return help->HelpText(*cmd);
}

TEST(HelpTest, GoldenTexts) {
  struct Page {
    const char* name;
    std::vector<std::string> words;
  };
  const Page pages[] = {
      {"root", {}},
      {"compute", {"compute"}},
      {"create", {"compute", "instance", "create"}},
      {"list", {"compute", "instance", "list"}},
  };
  for (const Page& page : pages) {
    for (int width : {0, 80, 120}) {
      Env env;
      auto tree = MakeTree(&env.deps);
      ExpectGolden(std::string("help_") + page.name + "_" + std::to_string(width) + ".txt",
                   HelpAt(tree, env, page.words, width));
    }
  }
}

TEST(HelpTest, HelpFlagAndHelpCommand) {
  Env env;
  auto tree = MakeTree(&env.deps);
  auto [node, err] = tree.root->ExecuteC(Context::Background(), {"compute", "--help"});
  EXPECT_FALSE(err) << err;
  const std::string by_flag = env.out.str();
  EXPECT_EQ(by_flag.find("Global Flags:"), std::string::npos);
  ExpectGolden("help_flag_compute.txt", by_flag);

  Env env2;
  auto tree2 = MakeTree(&env2.deps);
  auto [node2, err2] = tree2.root->ExecuteC(Context::Background(), {"help", "compute"});
  EXPECT_FALSE(err2) << err2;
  const std::string by_command = env2.out.str();
  ASSERT_TRUE(by_command.starts_with(by_flag));
  EXPECT_TRUE(by_command.substr(by_flag.size()).starts_with("\nGlobal Flags:\n"));
  ExpectGolden("help_command_compute.txt", by_command);

  Env env3;
  auto tree3 = MakeTree(&env3.deps);
  auto [node3, err3] = tree3.root->ExecuteC(Context::Background(), {"help", "nosuch"});
  EXPECT_FALSE(err3) << err3;
  EXPECT_TRUE(env3.out.str().starts_with("Unknown help topic [`nosuch`]\n")) << env3.out.str();
}

TEST(HelpTest, TypeRenaming) {
  Env env;
  auto tree = MakeTree(&env.deps);
  auto root = tree.root->ParserCommand(Context::Background());
  cli::Command* create = root->Find({"compute", "instance", "create"}).command;
  EXPECT_EQ(create->PersistentFlags().Lookup("cores")->value->Type(), "[]integer");
  EXPECT_EQ(create->PersistentFlags().Lookup("labels")->value->Type(), "map<string><string>");
  // The wrapped values still parse.
  auto [node, err] =
      tree.root->ExecuteC(Context::Background(),
                          {"compute", "instance", "create", "--cores", "2,4", "--labels", "a=b"});
  EXPECT_FALSE(err) << err;
  EXPECT_EQ(create->PersistentFlags().Lookup("cores")->value->String(), "[2,4]");
}

TEST(HelpTest, LayoutPieces) {
  EXPECT_EQ(SplitRows("aa bb cc", 6, 2), "aa bb \n  cc ");
  EXPECT_EQ(SplitRows("toolongword x", 5, 3), "\n   toolongword \n   x ");
  EXPECT_EQ(FitSpace("a b c ", 5, 2), "a    b   c");
  EXPECT_EQ(FitSpace("one ", 3, 0), "one ");
  EXPECT_EQ(Rpad("ab", 4), "ab  ");
  // Width 31: rows of room 17 after 14 blanks, justified to end at column 30.
  EXPECT_EQ(MakeIndentation(31, "aaa bbb ccc ddd eee"),
            "\n              aaa  bbb ccc ddd\n              eee \n");
  EXPECT_EQ(MakeIndentation(30, "head\tsome text\nnext"),
            "\n              head\n                 some text \n\n                 next \n");
}

TEST(HelpTest, UnknownWidthPutsLongFlagsUsageOnItsOwnLine) {
  cli::FlagSet flags("x");
  flags.SetSortFlags(false);
  flags.StringVarP(nullptr, "a-very-long-flag-name-for-this", "", "", "Usage one.\nSecond line.");
  flags.BoolVarP(nullptr, "b", "", false, "Usage two.");
  // "      --a-very-long-flag-name-for-this string" is 45 bytes long.
  EXPECT_EQ(FlagUsagesWrapped(flags, 0),
            "      --a-very-long-flag-name-for-this string   \n                Usage one.\n"
            "                Second line.\n"
            "      --b                                       \n                Usage two.\n");
  cli::FlagSet narrow("y");
  narrow.StringVarP(nullptr, "n", "", "", "first\tsecond");
  EXPECT_EQ(FlagUsagesWrapped(narrow, 0),
            "      --n string   first\n" + std::string(19, ' ') + "   second\n");
}

// A pager script that copies its input into a file.
class PagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script_ = dir_ / "pager.sh";
    copy_ = dir_ / "seen.txt";
    std::ofstream(script_) << "#!/bin/sh\necho \"args:$*\" > " << copy_ << "\ncat >> " << copy_
                           << "\necho pager-stderr >&2\n";
    ASSERT_EQ(::chmod(script_.c_str(), 0755), 0);
  }
  std::string Seen() {
    std::ifstream in(copy_);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  lib::fs::TestDir dir_;
  std::string script_;
  std::string copy_;
};

TEST_F(PagerTest, InteractiveHelpGoesThroughPager) {
  Env env;
  env.deps.interactive = true;
  env.deps.env["PAGER"] = script_;
  auto tree = MakeTree(&env.deps);
  auto [node, err] = tree.root->ExecuteC(Context::Background(), {"compute", "--help"});
  EXPECT_FALSE(err) << err;
  EXPECT_EQ(env.out.str(), "pager-stderr\n");
  EXPECT_TRUE(Seen().starts_with("args:\nManage Tarvon Ruzavaz Izoza resources\n")) << Seen();
}

TEST_F(PagerTest, NoPagerCases) {
  struct Case {
    const char* name;
    bool interactive;
    bool no_pager;
    std::string pager;
  };
  const Case cases[] = {
      {"not interactive", false, false, script_},
      {"--no-pager", true, true, script_},
      {"missing program", true, false, dir_ / "no-such-pager"},
  };
  for (const Case& c : cases) {
    Env env;
    env.deps.interactive = c.interactive;
    env.deps.no_pager = c.no_pager;
    env.deps.env["PAGER"] = c.pager;
    auto tree = MakeTree(&env.deps);
    auto [node, err] = tree.root->ExecuteC(Context::Background(), {"compute", "--help"});
    EXPECT_FALSE(err) << c.name;
    EXPECT_TRUE(env.out.str().starts_with("Manage Tarvon Ruzavaz Izoza resources\n")) << c.name;
  }
  EXPECT_EQ(Seen(), "");
}

TEST(PagerChoiceTest, LessGetsRawControlCharacters) {
  Env env;
  env.deps.interactive = true;
  Help help;
  help.deps = &env.deps;
  help.interactive = true;
  Help::PagerChoice choice = help.Pager();
  if (!choice.found) GTEST_SKIP() << "neither less nor more installed";
  if (choice.path.ends_with("/less")) {
    EXPECT_EQ(choice.args, std::vector<std::string>{"-R"});
  } else {
    EXPECT_TRUE(choice.args.empty());
  }
}

}  // namespace
}  // namespace tq::framework
