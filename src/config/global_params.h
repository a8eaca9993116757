// The global parameters of one run: environment variables, then the global flags found
// anywhere in the argument list. The command's own flags are parsed later by the command tree;
// this first pass tolerates them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/flag_set.h"
#include "lib/errors/result.h"

namespace tq::config {

// What a run hands to the global parameters: its arguments (without the program name), its
// environment and the command style of the selected tree.
struct RunEnvironment {
  std::vector<std::string> args;
  std::function<std::string(const std::string&)> getenv;  // "" when unset
  bool legacy_public_cli = false;
};

struct GlobalParams {
  bool legacy_public_cli = false;
  std::string oauth_token;
  std::string jq;
  std::string public_endpoint;
  bool insecure = false;
  bool use_env = false;
  bool help = false;
  bool legacy_token_set = false;
  bool legacy_jq_set = false;
  bool legacy_endpoint_set = false;
  bool legacy_query_set = false;
  bool legacy_format_set = false;
  std::string profile;
  std::string config_path;
  bool debug = false;
  bool debug_grpc = false;
  bool no_user_output = false;
  bool plaintext = false;
  std::string update_source;
  bool user_disabled_update = false;
  int64_t grpc_max_retry_count = 0;
  std::string trace_log_path;
  std::string pager;
  bool no_pager = false;
  int64_t retry = 5;
  std::string timeout;
  std::string region;
  std::string organization_id;
  std::string rozuz_id;
  std::string folder_id;
  std::string folder_name;
  std::string impersonate_service_account_id;
  std::string instance_metadata_endpoint;
  bool instance_service_account = false;
  std::string iam_sidecar_service_account_id;
  std::string iam_sidecar_endpoint;
  bool no_browser = false;
  std::string iam_token;
  std::string query;
  std::string output_format;
  bool print_metadata = false;
  std::string referrer_id;
  std::vector<std::string> feature_flags;
  std::vector<std::string> additional_headers;
  std::string trace_id;
  std::vector<std::string> endpoint_overrides;
  std::string syntax_flag;
  std::string cli_auto_prompt;
  bool no_cli_auto_prompt = false;
  bool auto_prompt_active = false;
  std::vector<std::string> args_without_flags;
  std::vector<std::string> trace_log_args;

  // Help asked for, or the first positional word is "help", "__complete" or
  // "__completeNoDesc".
  bool IsHelpOrCompletion() const;
  // The output format against the newer trees' list; "unknown output format '%s'".
  lib::errors::Error Validate() const;
};

// The output formats of the newer and of the older trees.
const std::vector<std::string>& NewerOutputFormats();
const std::vector<std::string>& OlderOutputFormats();

// Reads the environment variables into `params` (texts always; booleans and integers only
// when set and readable).
void BindEnv(GlobalParams& params, const std::function<std::string(const std::string&)>& getenv);

// Binds the global flags of the tree that `params.legacy_public_cli` names to its fields, in
// help order; every flag's default is the field's current value.
void BindGlobalFlagsFor(GlobalParams& params, cli::FlagSet& flags);

// The root command's binder: binds to the active record, or to a fresh one when none is set.
void BindGlobalFlags(cli::FlagSet& flags);
// The active-parameters slot. The record must outlive its use by the root command.
void SetActiveGlobalParamsForFlagBind(GlobalParams* params);
void ClearActiveGlobalParamsForFlagBind();

// Splits the per-service endpoint overrides out of `args`: "--endpoint X" and "--endpoint=X"
// where X has "=" after its first character and no ":", "/" or "?" before its first "=".
// Returns the remaining arguments and the overrides.
std::pair<std::vector<std::string>, std::vector<std::string>> ExtractEndpointOverrides(
    const std::vector<std::string>& args);

// Parses the environment and the global flags of `env.args` into `params` (overrides are
// removed from env.args in the newer trees) and returns the positional words. Failures:
// "parse global flags: %w" and "flags '--jq' and '--query' cannot be used together".
lib::errors::Result<std::vector<std::string>> ParseGlobalFlags(GlobalParams& params,
                                                               RunEnvironment& env);

// A new record for the run: the parse above, with the positional words stored.
lib::errors::Result<GlobalParams> NewGlobalParams(RunEnvironment& env);

// The indices of the positional words of `args`, and whether the scan was sure of them (an
// unknown flag may or may not have taken the next word).
std::pair<std::vector<int>, bool> PositionalArgIndices(const std::vector<std::string>& args);

}  // namespace tq::config
