// A child process with its standard output copied to a stream: the first copied bytes are
// announced, so a caller can act once the child has really started talking.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "lib/errors/result.h"
#include "sdk/context.h"

namespace tq::commands::compute::ssh {

class Child {
 public:
  // `program` is looked up on the search path. The child reads `stdin_fd`, writes its errors to
  // this process's standard error and its output through a pipe into `out`.
  Child(std::string program, std::vector<std::string> args, int stdin_fd, std::ostream* out);
  ~Child();  // kills and reaps a child still running
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Starts the child, killed when `ctx` ends. Go's texts for a program that is missing.
  lib::errors::Error Start(const sdk::Context& ctx);
  // Blocks until the child has ended or (when `or_first_output`) has written its first output.
  // True when the child has ended.
  bool WaitExitOr(bool or_first_output);
  // The end of the child once its output is copied: none for status 0, else "exit status N"
  // (or "signal: <name>").
  lib::errors::Error Wait();

 private:
  void Copy(int fd);
  void Reap();

  std::string program_;
  std::vector<std::string> args_;
  int stdin_fd_;
  std::ostream* out_;
  pid_t pid_ = -1;
  std::thread copier_;
  std::thread reaper_;
  std::unique_ptr<sdk::Context::Registration> on_done_;

  std::mutex mu_;
  std::condition_variable cv_;
  bool wrote_ = false;
  bool exited_ = false;
  int status_ = 0;
};

}  // namespace tq::commands::compute::ssh
