#include "components/process.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lib/errors/os_errors.h"

namespace tq::components {

std::string ExitText(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit status " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) return std::string("signal: ") + strsignal(WTERMSIG(wait_status));
  return "unknown exit";
}

lib::errors::Result<ProcessOutcome> RunProgram(const std::string& path,
                                               const std::vector<std::string>& args, bool capture,
                                               std::ostream* err) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return lib::errors::NewErrnoError(errno);
  // A second pipe reports a failed exec from the child.
  int exec_fds[2];
  if (::pipe2(exec_fds, O_CLOEXEC) != 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return lib::errors::NewErrnoError(errno);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) {
    int saved = errno;
    for (int fd : {pipe_fds[0], pipe_fds[1], exec_fds[0], exec_fds[1]}) ::close(fd);
    return lib::errors::NewErrnoError(saved);
  }
  if (pid == 0) {
    int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(capture ? pipe_fds[1] : null_fd, STDOUT_FILENO);
    ::dup2(pipe_fds[1], STDERR_FILENO);
    ::execv(path.c_str(), argv.data());
    int e = errno;
    (void)!::write(exec_fds[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  ::close(exec_fds[1]);

  ProcessOutcome outcome;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (capture) {
      outcome.output.append(buffer, static_cast<size_t>(n));
    } else if (err != nullptr) {
      err->write(buffer, n);
      err->flush();
    }
  }
  ::close(pipe_fds[0]);
  int exec_errno = 0;
  ssize_t got = ::read(exec_fds[0], &exec_errno, sizeof exec_errno);
  ::close(exec_fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof exec_errno)) {
    return lib::errors::NewPathError("fork/exec", path, exec_errno);
  }
  if (WIFEXITED(status)) {
    outcome.exit_code = WEXITSTATUS(status);
  } else {
    outcome.exit_code = -1;
  }
  if (outcome.exit_code != 0) outcome.output_status = ExitText(status);
  return outcome;
}

}  // namespace tq::components
