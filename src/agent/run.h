// The in-process run of a `run` request: the command executed through the
// ordinary framework with the request's arguments, standard input and
// captured output streams, and its result turned into the reply's data and
// metadata.
#pragma once

#include <optional>
#include <string>

#include "agent/capture.h"
#include "agent/documents.h"
#include "agent/flags.h"
#include "agent/host.h"
#include "agent/read_contract.h"
#include "agent/resolve.h"
#include "framework/value.h"
#include "lib/errors/result.h"

namespace tq::agent {

struct RunOutcome {
  std::string data;              // ready-made JSON
  std::optional<Metadata> meta;  // none when it has no member
};

// Runs the request's command. The runner's own error comes back unwrapped;
// failures around it as "execute command: %w".
lib::errors::Result<RunOutcome> RunCLI(const Env& env, const TreeBuilder& build,
                                       const DependencyOpener& open, const Request& request,
                                       const ParsedInput& input, bool legacy);

// The argument list of the run's global parameters.
std::vector<std::string> RunArguments(const Request& request, const ParsedInput& input);

// The command line executed on the copied chain.
std::vector<std::string> CommandArguments(const Request& request, const ParsedInput& input,
                                          bool disable_flag_parsing);

// The data and metadata of a command's result; the captured standard output
// in `meta` becomes the data when the command returned nothing.
lib::errors::Result<RunOutcome> EncodeResult(RunDependencies& deps, const framework::Value& value,
                                             Metadata meta);

// The compact JSON of a value a runner returned (QuoteInt64 on).
lib::errors::Result<std::string> EncodeValueJson(const framework::Value& value);

}  // namespace tq::agent
