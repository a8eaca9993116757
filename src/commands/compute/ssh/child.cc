#include "commands/compute/ssh/child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "lib/errors/errors.h"

extern char** environ;

namespace tq::commands::compute::ssh {

Child::Child(std::string program, std::vector<std::string> args, int stdin_fd, std::ostream* out)
    : program_(std::move(program)), args_(std::move(args)), stdin_fd_(stdin_fd), out_(out) {}

Child::~Child() {
  on_done_.reset();
  if (reaper_.joinable()) {
    bool running;
    {
      std::lock_guard<std::mutex> lock(mu_);
      running = !exited_;
    }
    if (running) ::kill(pid_, SIGKILL);
    reaper_.join();
  }
  if (copier_.joinable()) copier_.join();
}

lib::errors::Error Child::Start(const sdk::Context& ctx) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    return lib::errors::Errorf("pipe: %s", ::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd_ != 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd_, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  std::vector<char*> argv;
  argv.push_back(program_.data());
  for (auto& a : args_) argv.push_back(a.data());
  argv.push_back(nullptr);
  int rc = ::posix_spawnp(&pid_, program_.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (rc != 0) {
    ::close(pipe_fds[0]);
    pid_ = -1;
    if (rc == ENOENT) {
      return lib::errors::Errorf("exec: \"%s\": executable file not found in $PATH", program_);
    }
    return lib::errors::Errorf("fork/exec %s: %s", program_, ::strerror(rc));
  }
  copier_ = std::thread([this, fd = pipe_fds[0]] { Copy(fd); });
  reaper_ = std::thread([this] { Reap(); });
  pid_t pid = pid_;
  on_done_ = ctx.OnDone([this, pid] {
    std::lock_guard<std::mutex> lock(mu_);
    if (!exited_) ::kill(pid, SIGKILL);
  });
  return {};
}

void Child::Copy(int fd) {
  char buf[32 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out_->write(buf, n);
    out_->flush();
    std::lock_guard<std::mutex> lock(mu_);
    if (!wrote_) {
      wrote_ = true;
      cv_.notify_all();
    }
  }
  ::close(fd);
}

void Child::Reap() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  std::lock_guard<std::mutex> lock(mu_);
  exited_ = true;
  status_ = status;
  cv_.notify_all();
}

bool Child::WaitExitOr(bool or_first_output) {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [&] { return exited_ || (or_first_output && wrote_); });
  return exited_;
}

lib::errors::Error Child::Wait() {
  WaitExitOr(false);
  if (reaper_.joinable()) reaper_.join();
  // The output is copied to its end before the exit counts, as the caller prints after it.
  if (copier_.joinable()) copier_.join();
  on_done_.reset();
  if (WIFEXITED(status_)) {
    int code = WEXITSTATUS(status_);
    if (code == 0) return {};
    return lib::errors::Errorf("exit status %d", code);
  }
  if (WIFSIGNALED(status_)) {
    return lib::errors::Errorf("signal: %s", ::strsignal(WTERMSIG(status_)));
  }
  return lib::errors::New("exit status unknown");
}

}  // namespace tq::commands::compute::ssh
