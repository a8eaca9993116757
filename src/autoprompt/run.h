// The composer as a terminal program: runs it on the process's terminal and returns the
// words of the composed line, or that the user aborted.
#pragma once

#include <string>
#include <vector>

#include "autoprompt/container.h"
#include "autoprompt/environment.h"
#include "cli/command.h"
#include "config/global_params.h"
#include "framework/context.h"
#include "lib/errors/errors.h"

namespace tq::autoprompt {

struct RunResult {
  std::vector<std::string> args;
  bool aborted = false;
  bool profile_switched = false;
};

// The event loop over the process's terminal (env's descriptors). Failures: "autoprompt ui:
// %w" around the loop's.
lib::errors::Result<RunResult> Run(const framework::Context& ctx, cli::Command* root,
                                   const Environment& env, config::GlobalParams* gp,
                                   Container* deps, const std::vector<std::string>& args);

}  // namespace tq::autoprompt
