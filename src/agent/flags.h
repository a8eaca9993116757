// The flag table of a command (which flags an agent may set, which are
// global), the JSON Schema of the command-line input, and the rules that turn
// the command-line input of a `run` into positional arguments and flag tokens.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "agent/json_value.h"
#include "agent/resolve.h"
#include "cli/flag.h"
#include "cli/flag_set.h"
#include "config/global_params.h"
#include "lib/errors/result.h"

namespace tq::agent {

class ReadCall;

struct FlagInfo {
  cli::Flag* flag = nullptr;
  bool global = false;  // bound on the root of the path
};

// Flag name to its entry, with the throw-away flag sets the entries live in.
struct FlagTable {
  std::map<std::string, FlagInfo> flags;
  std::vector<std::unique_ptr<cli::FlagSet>> sets;
  std::unique_ptr<config::GlobalParams> globals;
};

// The input of a run, ready for the in-process run.
struct ParsedInput {
  std::shared_ptr<ReadCall> read_call;  // a read contract's direct call, or null
  std::vector<std::string> args;
  std::vector<std::string> global_tokens;
  std::vector<std::string> command_tokens;
  std::string stdin_text;
};

// The global flags that the agent sets or refuses itself.
bool IsAgentManagedFlag(std::string_view name);

// The flag table of `path`. With `globals_in_place` the root's global flags
// are bound for the path's tree style instead of the root's own binder.
// Failure of a runner: "describe flags for %s: %w".
lib::errors::Result<std::unique_ptr<FlagTable>> DescribeFlags(const Path& path,
                                                              framework::Dependencies* deps,
                                                              bool globals_in_place);

// "boolean", "integer", "number" or "string" by the flag value's type name.
std::string ScalarType(const cli::Flag& flag);

// The JSON Schema of the command-line input of a command with this table.
nlohmann::json CliSchema(const FlagTable& table);

// Whether `input` (raw JSON, may be absent) is an object with any of "args",
// "flags" or "stdin".
bool HasCLIInputs(const std::optional<std::string>& input);

// The command-line input read strictly and turned into tokens.
lib::errors::Result<ParsedInput> ParseCLIInput(const std::optional<std::string>& input,
                                               const FlagTable& table);

// The tokens "--name=text" of one flag's value (one value or an array).
lib::errors::Result<std::vector<std::string>> FlagTokens(const FlagInfo& info,
                                                         const std::string& path,
                                                         const JsonValue& value);

}  // namespace tq::agent
