// Narrow stand-ins for the parts of the run that other parts of the program will provide: the
// agent front end, the interactive auto-prompt, the command and shell history, the token
// store's expiry and the redaction of secret arguments. Each keeps the contract the run relies
// on and does the least that keeps a run correct.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/environment.h"
#include "config/global_params.h"
#include "lib/errors/errors.h"

namespace tq::app::seams {

// Agent front end: hands every command line to `run`. "--agent" as first argument is refused
// with kAgentUnavailable on the error stream and exit code 1.
inline constexpr char kAgentUnavailable[] = "the agent protocol is not available in this build";
int Process(Environment& env, const std::function<int(Environment&)>& run);
// The failure of the environment set-up in agent mode; returns the exit code (1).
int WriteAgentFailure(std::ostream& out, const lib::errors::Error& err);

// Auto-prompt: the mode is always "off", so the command line is executed as given.
std::string ResolveAutoPromptMode(const config::GlobalParams& params, const std::string& fallback);
struct PromptResult {
  std::vector<std::string> args;
  bool go_on = true;
  std::string skip_reason;
  bool composed = false;
};
PromptResult MaybeRunAutoPrompt(const std::vector<std::string>& args);

// Secret-bearing arguments are not known yet: the lists come back as given (history writes
// nothing, so nothing reaches a file).
std::vector<std::string> RedactHistoryArgs(const std::vector<std::string>& args);
// The positional words of RedactHistoryArgs.
std::vector<std::string> RedactTraceLogArgs(const std::vector<std::string>& args);

// Command history: not recorded yet.
void AppendCommandHistory(Environment& env, const std::vector<std::string>& args, int code);

// Federated sign-in: no token store yet, so nothing is expired and nothing is retried.
lib::errors::Error ExpireCurrentCredentials(Environment& env, const std::string& token_store_path);

}  // namespace tq::app::seams
