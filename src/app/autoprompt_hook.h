// The run's hook into the interactive auto-prompt: the mode, the composer's entry, and the
// hand-over of a composed line to the shell history.
#pragma once

#include <string>
#include <vector>

#include "app/environment.h"
#include "config/global_params.h"
#include "deps/public_dependencies.h"
#include "framework/command.h"
#include "lib/errors/errors.h"

namespace tq::app {

// "on", "off" or "partial".
std::string ResolveAutoPromptMode(const config::GlobalParams& params);

struct AutoPromptOutcome {
  std::vector<std::string> args;
  bool go_on = true;
  std::string skip_reason;
  bool composed = false;
  // The context picker made another profile current: the container must be rebuilt.
  bool profile_switched = false;
  lib::errors::Error error;
};

// Registers the live id listers of the generated command sets in the auto-prompt's
// resource-id registry, once per process. Nothing is decoded here: a lister decodes its set
// when a prompt first asks it for values. A later set's lister replaces an earlier one of the
// same key.
void RegisterGeneratedSuggesters();

// Runs the composer when the mode and the terminal allow it (see autoprompt/entry.h).
AutoPromptOutcome RunAutoPrompt(Environment& env, config::GlobalParams& params,
                                deps::PublicDependencies& deps, framework::Command& root);

// Exit code of a failed composer: 130 for the user's abort (nothing printed), else 1 after
// "ERROR: <text>" on the error stream.
int AutoPromptErrorExitCode(Environment& env, const lib::errors::Error& err);

// The redacted arguments with the values of user-data flags (--user-data, --metadata) masked
// too, for the command history and the shell history.
std::vector<std::string> MaskHistoryUserData(const std::vector<std::string>& redacted_args);

// Hands the composed (redacted) line to the shell history; failures are logged at debug level.
void AppendAutoPromptShellHistory(Environment& env, deps::PublicDependencies& deps,
                                  const std::vector<std::string>& redacted_args);

}  // namespace tq::app
