// The composer on a real pseudo-terminal: a host program runs it over the test tree.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tq::autoprompt {
namespace {

using ::testing::HasSubstr;

class PtySession {
 public:
  explicit PtySession(std::vector<std::string> args, bool live = false) {
    struct winsize ws {};
    ws.ws_col = 100;
    ws.ws_row = 30;
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (live) setenv("PTY_HOST_LIVE", "1", 1);
      std::vector<char*> argv;
      std::string host = PTY_HOST;
      argv.push_back(host.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(host.c_str(), argv.data());
      _exit(127);
    }
  }
  ~PtySession() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }

  void Send(const std::string& bytes) {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads until `text` has appeared in the output since the last call; false at the end of
  // the output.
  bool WaitFor(const std::string& text) {
    while (seen_.find(text, mark_) == std::string::npos) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20'000) <= 0) return false;  // a guard against hanging, not a measurement
      char buf[4096];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return false;
      seen_.append(buf, static_cast<size_t>(n));
    }
    mark_ = seen_.find(text, mark_) + text.size();
    return true;
  }
  void Drain() {
    char buf[4096];
    while (true) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20'000) <= 0) return;
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      seen_.append(buf, static_cast<size_t>(n));
    }
  }
  int Wait() {
    Drain();
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& Output() const { return seen_; }

 private:
  int fd_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string seen_;
  size_t mark_ = 0;
};

TEST(PtyTest, TypedWordOffersTheCommandAndTabAppliesIt) {
  PtySession s({});
  ASSERT_TRUE(s.WaitFor("Tarvon Rozuz CLI auto-prompt"));
  s.Send("comp");
  ASSERT_TRUE(s.WaitFor("Compute things"));
  s.Send("\t");
  ASSERT_TRUE(s.WaitFor("Manage instances"));
  s.Send("instance get --fo");
  ASSERT_TRUE(s.WaitFor("--folder-id"));
  s.Send("\t");
  ASSERT_TRUE(s.WaitFor("Folder of the instance"));  // the flag is at the cursor
  s.Send("tf1\r");
  EXPECT_EQ(s.Wait(), 0);
  EXPECT_THAT(s.Output(), HasSubstr("ARGS:[compute][instance][get][--folder-id][tf1]"));
  EXPECT_THAT(s.Output(), HasSubstr("PROMPTED:yes"));
  // The composed line is echoed faint before it runs.
  EXPECT_THAT(s.Output(), HasSubstr("\x1b[2mtq compute instance get --folder-id tf1\x1b[0m"));
  // The terminal is given back: main screen, cursor shown.
  EXPECT_THAT(s.Output(), HasSubstr("\x1b[?1049l"));
}

TEST(PtyTest, CtrlCAbortsWith130) {
  PtySession s({"compute"});
  ASSERT_TRUE(s.WaitFor("Manage instances"));
  s.Send("\x03");
  EXPECT_EQ(s.Wait(), 130);
  EXPECT_THAT(s.Output(), ::testing::Not(HasSubstr("ARGS:")));
}

TEST(PtyTest, EscAbortsAndArgumentsArePrefilled) {
  PtySession s({"compute", "--cli-auto-prompt", "instance"});
  ASSERT_TRUE(s.WaitFor("tq compute instance"));
  s.Send("\x1b");
  EXPECT_EQ(s.Wait(), 130);
}

TEST(PtyTest, LiveListerRunsWithTheTerminalReleased) {
  PtySession s({}, /*live=*/true);
  ASSERT_TRUE(s.WaitFor("Tarvon Rozuz CLI auto-prompt"));
  s.Send("compute instance list --subnet-id ");
  // The first frame after the keystrokes shows the loading row, then the lister runs on the
  // main screen (the token store cannot vouch for a fresh sign-in) and the frame comes back.
  ASSERT_TRUE(s.WaitFor("\x1b[?1049l"));
  ASSERT_TRUE(s.WaitFor("LISTER-RAN folder=b1"));
  ASSERT_TRUE(s.WaitFor("\x1b[?1049h"));
  ASSERT_TRUE(s.WaitFor("live subnet"));
  s.Send("\t\r");
  EXPECT_EQ(s.Wait(), 0);
  EXPECT_THAT(s.Output(), HasSubstr("ARGS:[compute][instance][list][--subnet-id][subnet-1]"));
}

}  // namespace
}  // namespace tq::autoprompt
