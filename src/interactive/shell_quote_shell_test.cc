// The quoted words read back by the real shells as the original arguments.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "interactive/shell_history.h"
#include "interactive/shell_quote.h"
#include "lib/fs/test_dir.h"

extern char** environ;

namespace tq::interactive {
namespace {

// Runs `shell` with `flags` and `-c script`; the standard output, or nullopt when the shell
// is missing or fails.
std::optional<std::string> RunShell(const std::string& shell, std::vector<std::string> argv,
                                    std::vector<std::string> env = {}) {
  if (access(shell.c_str(), X_OK) != 0) return std::nullopt;
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  argv.insert(argv.begin(), shell);
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  std::vector<char*> raw_env;
  for (std::string& e : env) raw_env.push_back(e.data());
  raw_env.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, shell.c_str(), &actions, nullptr, raw.data(),
                       env.empty() ? environ : raw_env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  close(fds[0]);
  if (rc != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

TEST(ShellQuoteShellTest, ShellsReadTheWordsBack) {
  const std::vector<std::string> args = {
      "plain", "",         "my vm",     "it's", "a\\b",    "***",         "$HOME",       "`id`",
      "a\nb",  "\x01\x7f", "tab\there", "cr\r", "q\"uote", "--token=***", "caf\xc3\xa9", "~",
      "*.txt", "x;y|z&",   "'",         "\\'",  "!bang",   "{a,b}",       "#hash"};
  const struct {
    ShellKind kind;
    std::string shell;
    std::vector<std::string> flags;
  } shells[] = {
      {ShellKind::kBash, "/usr/bin/bash", {"--norc", "--noprofile"}},
      {ShellKind::kZsh, "/usr/bin/zsh", {"-f"}},
      {ShellKind::kFish, "/usr/bin/fish", {"--no-config"}},
  };
  for (const auto& s : shells) {
    std::vector<std::string> argv = s.flags;
    argv.push_back("-c");
    argv.push_back(CommandLine(s.kind, "printf '%s\\0'", args));
    auto out = RunShell(s.shell, argv);
    if (!out) {
      ADD_FAILURE() << s.shell << " did not run";
      continue;
    }
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t nul; (nul = out->find('\0', start)) != std::string::npos; start = nul + 1) {
      words.push_back(out->substr(start, nul - start));
    }
    EXPECT_EQ(words, args) << s.shell;
  }
}

// fish itself reads the entry back as the command line, line break and backslashes included.
TEST(ShellQuoteShellTest, FishReadsItsHistoryEntry) {
  lib::fs::TestDir home;
  lib::fs::RealFileSystem fs;
  ASSERT_FALSE(fs.MkdirAll(home / "data/fish", 0700));
  std::string line = CommandLine(ShellKind::kFish, "tq", {"a\\b\nc", "it's", "x"});
  ASSERT_FALSE(
      fs.WriteFile(home / "data/fish/fish_history", FishHistoryEntry(line, 1700000000), 0600));
  auto out = RunShell("/usr/bin/fish", {"-c", "history search --max 1 -z tq"},
                      {"HOME=" + home.path(), "XDG_DATA_HOME=" + home / "data",
                       "XDG_CONFIG_HOME=" + home / "config", "PATH=/usr/bin:/bin"});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, line + std::string(1, '\0'));
}

}  // namespace
}  // namespace tq::interactive
