#include "fedcreds/yubikey/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace tq::fedcreds::yubikey {
namespace {

// A pseudo-terminal: the test types on the master side, the prompt reads
// the slave side.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_name_ = ptsname(master_);
    slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& slave_name() const { return slave_name_; }

  void Type(const std::string& text) const {
    ASSERT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Everything the terminal shows now (echo included).
  std::string Screen() const {
    std::string out;
    int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    char buf[256];
    for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) out.append(buf, n);
    fcntl(master_, F_SETFL, flags);
    return out;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
};

// True once the prompt has turned echo off (it reads right after that).
bool WaitForEchoOff(const Pty& pty) {
  for (int i = 0; i < 5000; ++i) {
    termios t;
    if (tcgetattr(pty.slave(), &t) != 0) return false;
    if (!(t.c_lflag & ECHO)) return true;
    usleep(1000);
  }
  return false;
}

TEST(AskSecurely, ReadsOneLineWithoutEcho) {
  struct Case {
    std::string typed;
    std::string answer;
  } cases[] = {
      {"123456\n", "123456"},
      {"123456\r", "123456"},  // Enter on a terminal sends CR
      {"\n", ""},
      {"pa ss\x16\r\x16\r\n", "pa ss\r"},  // quoted CRs: only the last one goes
  };
  for (const auto& c : cases) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    lib::errors::Result<std::string> got = std::string();
    std::thread asker(
        [&] { got = AskSecurelyOn(pty.slave(), out[1], "Please enter PIN [blank for default]:"); });
    EXPECT_TRUE(WaitForEchoOff(pty));
    pty.Type(c.typed);
    asker.join();
    close(out[1]);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(*got, c.answer);
    std::string printed;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) printed.append(buf, n);
    close(out[0]);
    EXPECT_EQ(printed, "Please enter PIN [blank for default]:\n");
    if (!c.answer.empty()) {
      EXPECT_EQ(pty.Screen().find(c.answer.substr(0, 3)), std::string::npos) << "echoed";
    }
    // Echo is back on afterwards.
    termios t;
    ASSERT_EQ(tcgetattr(pty.slave(), &t), 0);
    EXPECT_TRUE(t.c_lflag & ECHO);
  }
}

TEST(AskSecurely, NeedsATerminal) {
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  auto got = AskSecurelyOn(in[0], in[1], "PIN:");
  close(in[0]);
  close(in[1]);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Text(), "inappropriate ioctl for device");
}

TEST(AskSecurely, CtrlCRestoresTheTerminalAndExits130) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child makes the pty its controlling terminal, so that Ctrl+C on
    // it raises SIGINT in the child.
    setsid();
    int fd = open(pty.slave_name().c_str(), O_RDWR);
    if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(3);
    auto got = AskSecurelyOn(fd, fd, "PIN:");
    _exit(got.ok() ? 0 : 4);
  }
  // Wait until the prompt is up and echo is off, then press Ctrl+C.
  std::string screen;
  for (int i = 0; i < 2000 && screen.find("PIN:") == std::string::npos; ++i) {
    screen += pty.Screen();
    usleep(1000);
  }
  ASSERT_NE(screen.find("PIN:"), std::string::npos);
  ASSERT_TRUE(WaitForEchoOff(pty));
  pty.Type("12\x03");
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  termios t;
  ASSERT_EQ(tcgetattr(pty.slave(), &t), 0);
  EXPECT_TRUE(t.c_lflag & ECHO);
}

}  // namespace
}  // namespace tq::fedcreds::yubikey
