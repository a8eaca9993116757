// Starting another program and waiting for it: the probe of a downloaded executable and the
// post-update step of the new one.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "lib/errors/result.h"

namespace tq::components {

struct ProcessOutcome {
  int exit_code = 0;          // -1 when ended by a signal
  std::string output;         // standard output and error together, when captured
  std::string output_status;  // ExitText of a non-zero outcome
};

// Runs `path` with `args` (without argv[0]) and no standard input. With `capture` both output
// streams are collected; otherwise standard output is discarded and standard error is copied
// to `err`. Failing to start is an error; a non-zero exit is not.
lib::errors::Result<ProcessOutcome> RunProgram(const std::string& path,
                                               const std::vector<std::string>& args, bool capture,
                                               std::ostream* err = nullptr);

// "exit status 3", "signal: killed": the text of a non-zero outcome.
std::string ExitText(int wait_status);

}  // namespace tq::components
