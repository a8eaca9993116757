#include "interactive/shell_history.h"

#include <gtest/gtest.h>

#include <map>

#include "interactive/shell_quote.h"
#include "lib/clock/fake_clock.h"
#include "lib/errors/os_errors.h"
#include "lib/fs/mem_file_system.h"

namespace tq::interactive {
namespace {

using Args = std::vector<std::string>;

TEST(ShellQuoteTest, Quoting) {
  const struct {
    std::string arg;
    std::string posix;
    std::string fish;
  } cases[] = {
      {"list", "list", "list"},
      {"a@b%c+d=e:f,g./h_i-J9", "a@b%c+d=e:f,g./h_i-J9", "a@b%c+d=e:f,g./h_i-J9"},
      {"", "''", "''"},
      {"my vm", "'my vm'", "'my vm'"},
      {"it's", "'it'\\''s'", "'it\\'s'"},
      {"a\\b", "'a\\b'", "'a\\\\b'"},
      {"***", "'***'", "'***'"},
      {"a\nb", "$'a\\nb'", "'a\nb'"},
      {"\x01", "$'\\x01'", "'\x01'"},
      {"t\tq'\\\r\x7f", "$'t\\tq\\'\\\\\\r\\x7f'", "'t\tq\\'\\\\\r\x7f'"},
      {"\xc3\xa9\n", "$'\xc3\xa9\\n'", "'\xc3\xa9\n'"},
      {"\xc3\xa9", "'\xc3\xa9'", "'\xc3\xa9'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PosixQuote(c.arg), c.posix) << c.arg;
    EXPECT_EQ(FishQuote(c.arg), c.fish) << c.arg;
    EXPECT_EQ(QuoteArg(ShellKind::kZsh, c.arg), c.posix);
    EXPECT_EQ(QuoteArg(ShellKind::kOther, c.arg), c.posix);
    EXPECT_EQ(QuoteArg(ShellKind::kFish, c.arg), c.fish);
  }
}

TEST(ShellQuoteTest, ShellByName) {
  EXPECT_EQ(ShellByName("bash"), ShellKind::kBash);
  EXPECT_EQ(ShellByName("  Zsh\t"), ShellKind::kZsh);
  EXPECT_EQ(ShellByName("FISH"), ShellKind::kFish);
  EXPECT_EQ(ShellByName("/bin/zsh"), ShellKind::kOther);
  EXPECT_EQ(ShellByName(""), ShellKind::kOther);
  EXPECT_EQ(CommandLine(ShellKind::kBash, "tq", {"compute", "instance", "list"}),
            "tq compute instance list");
}

class ShellHistoryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(fs_->MkdirAll("/tmp", 0700));
    ASSERT_FALSE(fs_->WriteFile(kCmdFile, "", 0600));
    ASSERT_FALSE(fs_->MkdirAll("/home/u/.local/share/fish", 0700));
    ASSERT_FALSE(fs_->WriteFile(kFishHistory, "- cmd: ls\n  when: 1\n", 0600));
    vars_["TQ_CLI_AUTO_PROMPT_CMD_FILE"] = kCmdFile;
    vars_["TQ_CLI_AUTO_PROMPT_SHELL"] = "bash";
  }
  ShellHistoryEnv Env() {
    return {fs_,
            [this](std::string_view name) {
              auto it = vars_.find(std::string(name));
              return it == vars_.end() ? std::string() : it->second;
            },
            clock_, "/home/u", "tq"};
  }
  std::string Read(const std::string& path) { return *fs_->ReadFile(path); }

  static constexpr char kCmdFile[] = "/tmp/tq-autoprompt.abc123";
  static constexpr char kFishHistory[] = "/home/u/.local/share/fish/fish_history";
  std::shared_ptr<lib::fs::MemFileSystem> fs_ = std::make_shared<lib::fs::MemFileSystem>();
  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>(
      lib::clock::WallTime(std::chrono::milliseconds(1'700'000'000'900)));
  std::map<std::string, std::string> vars_;
};

TEST_F(ShellHistoryTest, WritesTheCommandFileForBashAndZsh) {
  const struct {
    std::string shell;
    Args args;
    std::string want;
  } cases[] = {
      {"bash", {"compute", "instance", "list"}, "tq compute instance list\n"},
      {"bash",
       {"create", "--name", "my vm", "--token", "secret"},
       "tq create --name 'my vm' --token '***'\n"},
      {" Zsh ", {"it's", "--token=abc"}, "tq 'it'\\''s' '--token=***'\n"},
      {"/bin/zsh", {"a\nb"}, "tq $'a\\nb'\n"},
  };
  ASSERT_FALSE(fs_->WriteFile(kCmdFile, "old content that is longer\n", 0600));
  for (const auto& c : cases) {
    vars_["TQ_CLI_AUTO_PROMPT_SHELL"] = c.shell;
    EXPECT_FALSE(AppendShellHistory(Env(), c.args)) << c.shell;
    EXPECT_EQ(Read(kCmdFile), c.want) << c.shell;
  }
  EXPECT_EQ(Read(kFishHistory), "- cmd: ls\n  when: 1\n");
}

TEST_F(ShellHistoryTest, FishGetsAHistoryEntry) {
  vars_["TQ_CLI_AUTO_PROMPT_SHELL"] = "fish";
  ASSERT_FALSE(AppendShellHistory(Env(), {"it's", "a\\b\nc"}));
  EXPECT_EQ(Read(kCmdFile), "tq 'it\\'s' 'a\\\\b\nc'\n");
  EXPECT_EQ(Read(kFishHistory),
            "- cmd: ls\n  when: 1\n"
            "- cmd: tq 'it\\\\'s' 'a\\\\\\\\b\\nc'\n  when: 1700000000\n");
}

TEST_F(ShellHistoryTest, FishHistoryPath) {
  auto lookup = [](std::map<std::string, std::string> vars) {
    return [vars](std::string_view name) {
      auto it = vars.find(std::string(name));
      return it == vars.end() ? std::string() : it->second;
    };
  };
  EXPECT_EQ(FishHistfilePath(lookup({}), "/home/u"), "/home/u/.local/share/fish/fish_history");
  EXPECT_EQ(FishHistfilePath(lookup({}), ""), "");
  EXPECT_EQ(FishHistfilePath(lookup({{"XDG_DATA_HOME", "~/data"}}), "/home/u"),
            "/home/u/data/fish/fish_history");
  EXPECT_EQ(FishHistfilePath(lookup({{"XDG_DATA_HOME", "/x"}}), ""), "/x/fish/fish_history");
  EXPECT_EQ(FishHistfilePath(lookup({{"XDG_DATA_HOME", "~other/data"}}), "/home/u"), "");
  EXPECT_EQ(FishHistfilePath(lookup({{"XDG_DATA_HOME", "~"}}), ""), "");

  EXPECT_EQ(ExpandTilde("~", "/h"), "/h");
  EXPECT_EQ(ExpandTilde("~/", "/h"), "/h");
  EXPECT_EQ(ExpandTilde("~/a/b", "/h"), "/h/a/b");
  EXPECT_EQ(ExpandTilde("~u/a", "/h"), "");
  EXPECT_EQ(ExpandTilde("a/~", "/h"), "a/~");
  EXPECT_EQ(ExpandTilde("", "/h"), "");

  vars_["TQ_CLI_AUTO_PROMPT_SHELL"] = "fish";
  vars_["XDG_DATA_HOME"] = "~other/data";
  EXPECT_EQ(AppendShellHistory(Env(), {"x"}).Text(), "history file path unresolved");
  EXPECT_EQ(Read(kCmdFile), "tq x\n");  // the snippet still merges, finding nothing new
  vars_["XDG_DATA_HOME"] = "~/data";
  auto err = AppendShellHistory(Env(), {"x"});
  EXPECT_EQ(err.Text(),
            "history file: stat /home/u/data/fish/fish_history: no such file or directory");
  EXPECT_TRUE(lib::errors::Is(err, lib::errors::ErrNotExist()));
}

TEST_F(ShellHistoryTest, RefusalsWriteNothing) {
  for (const char* off : {"Off", " 0 ", "NO", "false"}) {
    vars_["TQ_CLI_AUTO_PROMPT_SHELL_HISTORY"] = off;
    EXPECT_EQ(AppendShellHistory(Env(), {"x"}).Text(),
              "disabled via TQ_CLI_AUTO_PROMPT_SHELL_HISTORY");
  }
  for (const char* on : {"1", "yes", ""}) {
    vars_["TQ_CLI_AUTO_PROMPT_SHELL_HISTORY"] = on;
    EXPECT_FALSE(AppendShellHistory(Env(), {"x"})) << on;
  }
  ASSERT_FALSE(fs_->WriteFile(kCmdFile, "", 0600));

  ShellHistoryEnv env = Env();
  env.clock = nullptr;
  EXPECT_EQ(AppendShellHistory(env, {"x"}).Text(), "environment incomplete");

  // "tq " + 65533 bytes is exactly the limit; one byte more is refused.
  Args at_limit = {std::string(65533, 'a')};
  Args over = {std::string(65534, 'a')};
  EXPECT_EQ(AppendShellHistory(Env(), over).Text(), "command line too long (65537 bytes)");
  EXPECT_EQ(Read(kCmdFile), "");
  EXPECT_FALSE(AppendShellHistory(Env(), at_limit));
  EXPECT_EQ(Read(kCmdFile).size(), 65537u);

  vars_["TQ_CLI_AUTO_PROMPT_CMD_FILE"] = "  ";
  EXPECT_EQ(AppendShellHistory(Env(), {"x"}).Text(), "unsupported or unset $SHELL");

  vars_["TQ_CLI_AUTO_PROMPT_SHELL"] = "fish";
  vars_["TQ_CLI_AUTO_PROMPT_CMD_FILE"] = "/tmp/deleted";
  auto err = AppendShellHistory(Env(), {"x"});
  EXPECT_TRUE(lib::errors::Is(err, lib::errors::ErrNotExist())) << err;
  EXPECT_FALSE(fs_->Stat("/tmp/deleted").ok());
  EXPECT_EQ(Read(kFishHistory), "- cmd: ls\n  when: 1\n");
}

}  // namespace
}  // namespace tq::interactive
