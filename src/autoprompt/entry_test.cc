#include "autoprompt/entry.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "autoprompt/test_tree.h"

namespace tq::autoprompt {
namespace {

TEST(ResolveModeTest, FlagsEnvironmentAndDefault) {
  struct Case {
    std::string value;
    bool no_prompt;
    std::string fallback;
    std::string mode;
  };
  for (const Case& tc : std::vector<Case>{
           {"on", true, "", "off"},
           {"on", false, "", "on"},
           {"YES", false, "", "on"},
           {"maybe", false, "", "off"},
           {"maybe", false, "partial", "partial"},
           {" On-Partial ", false, "", "partial"},
           {"", false, "", "off"},
           {"0", false, "on", "off"},
       }) {
    config::GlobalParams p;
    p.cli_auto_prompt = tc.value;
    p.no_cli_auto_prompt = tc.no_prompt;
    EXPECT_EQ(ResolveMode(&p, tc.fallback), tc.mode) << tc.value;
  }
  EXPECT_EQ(ResolveMode(nullptr, "y"), "on");
  EXPECT_EQ(ResolveMode(nullptr, ""), "off");
}

class MaybeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    null_fd_ = open("/dev/null", O_RDWR);
    env_.in_fd = env_.out_fd = env_.err_fd = null_fd_;
    env_.err = &err_;
  }
  void TearDown() override { close(null_fd_); }

  MaybeRunResult Call(std::vector<std::string> args, const std::string& mode) {
    env_.args = std::move(args);
    config::GlobalParams p;
    p.cli_auto_prompt = mode;
    return MaybeRun(framework::Context::Background(), tree_.root.get(), env_, &p, nullptr, "");
  }

  testing::TestTree tree_ = testing::MakeTestTree();
  Environment env_;
  std::ostringstream err_;
  int null_fd_ = -1;
};

TEST_F(MaybeRunTest, SkipsWithoutATerminalOrForHelp) {
  EXPECT_EQ(Call({"compute"}, "off").skip_reason, "mode=off");
  for (auto args : std::vector<std::vector<std::string>>{
           {"help"}, {"compute", "help"}, {"compute", "instance", "list", "-h"}, {"--help"}}) {
    MaybeRunResult r = Call(args, "on");
    EXPECT_EQ(r.skip_reason, "--help present");
    EXPECT_EQ(r.args, args);
  }
  EXPECT_EQ(err_.str(), "");
  // "help" after a flag is a value: the terminal check comes next.
  MaybeRunResult r = Call({"compute", "instance", "get", "--name", "help"}, "on");
  EXPECT_EQ(r.skip_reason, "not a tty");
  EXPECT_TRUE(r.proceed);
  EXPECT_FALSE(r.prompted);
  EXPECT_EQ(err_.str(),
            "tq: --cli-auto-prompt requires an interactive terminal; running without prompt\n");
}

TEST(ArgvIsRunnableTest, GroupsAndMissingRequiredFlags) {
  testing::TestTree t = testing::MakeTestTree();
  EXPECT_FALSE(ArgvIsRunnable(t.root.get(), {"compute"}));
  EXPECT_FALSE(ArgvIsRunnable(t.root.get(), {}));
  EXPECT_FALSE(ArgvIsRunnable(t.root.get(), {"nosuch"}));
  EXPECT_TRUE(ArgvIsRunnable(t.root.get(), {"compute", "instance", "list"}));
  EXPECT_FALSE(ArgvIsRunnable(t.root.get(), {"compute", "instance", "get"}));
  EXPECT_TRUE(ArgvIsRunnable(t.root.get(), {"compute", "instance", "get", "--instance-id", "i1"}));
  EXPECT_TRUE(ArgvIsRunnable(t.root.get(), {"compute", "instance", "get", "--instance-id=i1"}));
  EXPECT_TRUE(ArgvIsRunnable(nullptr, {"x"}));
}

// The typed flags are read as the parser would take them, without setting any value.
TEST(ArgvIsRunnableTest, AParseThatWouldFailIsNotComplete) {
  testing::TestTree t = testing::MakeTestTree();
  struct Case {
    std::vector<std::string> words;
    bool runnable;
  };
  for (const Case& tc : std::vector<Case>{
           // A value flag at the end has no argument.
           {{"compute", "instance", "get", "--instance-id"}, false},
           {{"compute", "instance", "list", "--zone"}, false},
           {{"compute", "instance", "list", "--profile"}, false},
           // The word after a value flag is its value, even when it looks like a flag.
           {{"compute", "instance", "get", "--name", "--instance-id"}, false},
           {{"compute", "instance", "get", "--name", "--instance-id", "--instance-id", "i"}, true},
           // Booleans take no separate value; unknown flags are tolerated with theirs.
           {{"compute", "instance", "get", "--async", "--instance-id=i"}, true},
           {{"compute", "instance", "get", "--unknown", "v", "--instance-id", "i"}, true},
           {{"compute", "instance", "get", "-x", "--instance-id", "i"}, true},
           {{"compute", "instance", "list", "---zone"}, false},
           // After "--" everything is positional.
           {{"compute", "instance", "list", "--", "--zone"}, true},
       }) {
    std::string words;
    for (const auto& w : tc.words) words += w + " ";
    EXPECT_EQ(ArgvIsRunnable(t.root.get(), tc.words), tc.runnable) << words;
  }
  // Nothing was set on the commands.
  EXPECT_FALSE(t.get->Flags().Lookup("instance-id")->changed);
  EXPECT_EQ(t.get->Flags().Lookup("name")->value->String(), "");
}

TEST(ErrUserAbortedTest, IsFoundThroughWrapping) {
  lib::errors::Error wrapped = lib::errors::Errorf("run: %w", ErrUserAborted());
  EXPECT_TRUE(lib::errors::Is(wrapped, ErrUserAborted()));
  EXPECT_EQ(ErrUserAborted().Text(), "auto-prompt: user aborted");
}

}  // namespace
}  // namespace tq::autoprompt
