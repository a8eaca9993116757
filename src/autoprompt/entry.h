// Whether the composer runs for this invocation, and what the run executes afterwards.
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

// "auto-prompt: user aborted"; compare with lib::errors::Is.
const lib::errors::Error& ErrUserAborted();

// "on", "off" or "partial" of a written value (trimmed, any case); "" for anything else.
std::string NormalizeMode(const std::string& value);
// --no-cli-auto-prompt, else the parameters' value, else the default, else "off".
std::string ResolveMode(const config::GlobalParams* params, const std::string& default_mode);

// Standard input, output and error of the process are all terminals.
bool IsInteractive(const Environment& env);
// The words name a leaf (no available children) whose required flags are all given.
bool ArgvIsRunnable(cli::Command* root, const std::vector<std::string>& words);

struct MaybeRunResult {
  std::vector<std::string> args;
  bool proceed = true;
  std::string skip_reason;
  bool prompted = false;  // the composer produced `args`
  bool profile_switched = false;
  lib::errors::Error error;
};

// Decides, runs the composer when it should, and echoes a composed line on the error stream.
// A failing composer is announced and the typed arguments run; leaving it gives
// ErrUserAborted and proceed false.
MaybeRunResult MaybeRun(const framework::Context& ctx, cli::Command* root, const Environment& env,
                        config::GlobalParams* params, Container* deps,
                        const std::string& default_mode);

}  // namespace tq::autoprompt
