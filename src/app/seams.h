// The run's hooks into the command history and the redaction of secret arguments.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/environment.h"
#include "config/global_params.h"
#include "lib/errors/errors.h"

namespace tq::app::seams {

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
