// Counts the threads a program starts: runs it once under ptrace, with standard output and
// error to /dev/null, and counts its clone events. For tests and benchmarks.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq::e2e {

struct ThreadCount {
  int threads = 0;    // threads started (the main thread not counted)
  int exit_code = 0;  // or 128 + the signal
};

// Empty when the program cannot be traced (ptrace not permitted) or not started.
inline std::optional<ThreadCount> CountThreadsStarted(std::vector<std::string> argv,
                                                      std::vector<std::string> env) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  constexpr int kCannotTrace = 126;
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kCannotTrace);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return std::nullopt;  // at exec
  if (ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             reinterpret_cast<void*>(PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL)) != 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
  }
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  ThreadCount count;
  for (;;) {
    const pid_t who = waitpid(-1, &status, __WALL);
    if (who < 0) return std::nullopt;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (who != pid) continue;
      count.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (!WIFSTOPPED(status)) continue;
    int signal = WSTOPSIG(status);
    if (signal == SIGTRAP && (status >> 16) != 0) {
      if ((status >> 16) == PTRACE_EVENT_CLONE) ++count.threads;
      signal = 0;
    } else if (signal == SIGSTOP) {
      signal = 0;  // a new thread's first stop
    }
    ptrace(PTRACE_CONT, who, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(signal)));
  }
  if (count.exit_code == kCannotTrace) return std::nullopt;
  return count;
}

}  // namespace tq::e2e
