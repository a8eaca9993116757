// The run's hooks into the command history and the redaction of secret arguments, and narrow
// stand-ins for the parts of the run that other parts of the program will provide: the agent
// front end, the interactive auto-prompt and the token store's expiry. Each stand-in keeps the
// contract the run relies on and does the least that keeps a run correct.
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

// A copy of the same length with secret values replaced by "***": values of secret-named
// "--" flags, and the value words of `config set <secret property>` (also where the split
// into positional words is uncertain, then everything after "set" or the property).
std::vector<std::string> RedactHistoryArgs(const std::vector<std::string>& args);
// The positional words of RedactHistoryArgs.
std::vector<std::string> RedactTraceLogArgs(const std::vector<std::string>& args);

// Command history: appends the run's entry to "history.jsonl" beside the default
// configuration file when `args` (already redacted) is not empty; failures are dropped.
void AppendCommandHistory(Environment& env, const std::vector<std::string>& args, int code);

}  // namespace tq::app::seams
