#include "fedcreds/yubikey/terminal.h"

#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "lib/errors/os_errors.h"

namespace tq::fedcreds::yubikey {

namespace errors = lib::errors;

namespace {

// The console state to put back when Ctrl+C ends the process mid-prompt.
// Only one prompt runs at a time; the handler reads these without locks, so
// they are set before the handler is installed and cleared after it is gone.
struct termios g_saved;
volatile sig_atomic_t g_saved_fd = -1;
volatile sig_atomic_t g_out_fd = 1;
std::mutex g_prompt_mu;

void WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
}

extern "C" void OnInterrupt(int) {
  if (g_saved_fd >= 0 && tcsetattr(g_saved_fd, TCSANOW, &g_saved) != 0) {
    static const char kMsg[] = "failed to restore terminal state\n";
    WriteAll(g_out_fd, kMsg, sizeof kMsg - 1);
  }
  _exit(130);
}

}  // namespace

errors::Result<std::string> AskSecurelyOn(int in_fd, int out_fd, const std::string& prompt) {
  std::lock_guard lock(g_prompt_mu);
  struct termios saved;
  if (tcgetattr(in_fd, &saved) != 0) return errors::NewErrnoError(errno);

  g_saved = saved;
  g_out_fd = out_fd;
  g_saved_fd = in_fd;
  struct sigaction on_int {
  }, old_int{};
  on_int.sa_handler = OnInterrupt;
  sigemptyset(&on_int.sa_mask);
  sigaction(SIGINT, &on_int, &old_int);
  // The prompting thread takes the interrupt even where the program blocks
  // it for its own handling.
  sigset_t int_only, old_mask;
  sigemptyset(&int_only);
  sigaddset(&int_only, SIGINT);
  pthread_sigmask(SIG_UNBLOCK, &int_only, &old_mask);
  auto stop_watch = [&] {
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGINT, &old_int, nullptr);
    g_saved_fd = -1;
  };

  WriteAll(out_fd, prompt.data(), prompt.size());

  struct termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ICANON | ISIG;
  quiet.c_iflag |= ICRNL;
  if (tcsetattr(in_fd, TCSANOW, &quiet) != 0) {
    int e = errno;
    stop_watch();
    return errors::NewErrnoError(e);
  }
  std::string line;
  errors::Error read_err;
  for (;;) {
    char c;
    ssize_t n = read(in_fd, &c, 1);
    if (n < 0) {
      if (errno == EINTR) continue;
      read_err = errors::NewErrnoError(errno);
      break;
    }
    if (n == 0) {
      // End of input without a newline: what was typed is the answer, and
      // nothing at all is an end-of-file error.
      if (line.empty()) read_err = errors::New("EOF");
      break;
    }
    if (c == '\n') break;
    line.push_back(c);
  }
  tcsetattr(in_fd, TCSANOW, &saved);
  if (read_err) {
    stop_watch();
    return read_err;
  }
  WriteAll(out_fd, "\n", 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  stop_watch();
  return line;
}

errors::Result<std::string> AskSecurely(const std::string& prompt) {
  return AskSecurelyOn(STDIN_FILENO, STDOUT_FILENO, prompt);
}

}  // namespace tq::fedcreds::yubikey
