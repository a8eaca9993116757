#include "config/global_params.h"

#include <deque>
#include <memory>
#include <mutex>

#include "lib/errors/client_error.h"
#include "lib/errors/panic.h"
#include "lib/gofmt/duration.h"
#include "lib/gofmt/strconv.h"
#include "lib/uuid/uuid.h"

namespace tq::config {
namespace {

using Getenv = std::function<std::string(const std::string&)>;

std::string Trim(const std::string& s) {
  const char* blanks = " \t\r\n\v\f";
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

void EnvBool(const Getenv& getenv, const char* name, bool& field) {
  std::string v = getenv(name);
  if (!v.empty()) field = v != "false";
}

void EnvInt(const Getenv& getenv, const char* name, int64_t& field) {
  std::string v = getenv(name);
  if (v.empty()) return;
  // A decimal integer with an optional sign; anything else leaves the field.
  lib::gofmt::Parsed<int64_t> parsed = lib::gofmt::ParseInt(v, 10, 64);
  if (parsed.ok()) field = parsed.value;
}

std::vector<std::string> SplitComma(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    out.push_back(s.substr(start, comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

std::string FormatUsage(const std::string& def, const std::vector<std::string>& formats) {
  std::string list;
  for (const std::string& f : formats) {
    if (!list.empty()) list += ", ";
    list += f == "summary" ? "summary || summary[name, instance.id, instance.disks[0].size]" : f;
    if (f == def) list += " (default)";
  }
  return "Set the output format: " + list + ".";
}

void Hide(cli::FlagSet& flags, const char* name) { flags.MarkHidden(name); }

// A string flag whose text must read as a duration ("30s", "1m30s"); empty means no timeout.
// Help and the command tree still call it a string.
class TimeoutValue final : public cli::Value {
 public:
  TimeoutValue(std::string* target, std::string initial) : v_(target, std::move(initial)) {}
  std::string String() const override { return *v_.get(); }
  cli::Error Set(std::string_view text) override {
    if (!text.empty()) {
      lib::gofmt::Parsed<std::chrono::nanoseconds> parsed = lib::gofmt::ParseDuration(text);
      if (!parsed.ok()) return cli::Error::Failure(*parsed.error);
    }
    v_.get()->assign(text);
    return cli::Error();
  }
  std::string Type() const override { return "string"; }
  std::optional<bool> DefaultIsZero(std::string_view d) const override { return d.empty(); }

 private:
  cli::Target<std::string> v_;
};

// The flags both trees share, with the tree's own flags bound at their place.
void BindSharedGlobalFlags(GlobalParams& p, cli::FlagSet& flags, const std::string& default_format,
                           const std::vector<std::string>& formats,
                           const std::function<void()>& bind_tree_flags) {
  flags.StringVarP(&p.config_path, "config", "", p.config_path,
                   "Set the path to the configuration file.");
  Hide(flags, "config");
  flags.StringVarP(&p.config_path, "config-path", "", p.config_path,
                   "Set the path to the configuration file.");
  Hide(flags, "config-path");
  flags.StringVarP(&p.profile, "profile", "", p.profile, "Set the custom profile.");
  flags.StringVarP(&p.region, "region", "", p.region, "Set the region.");
  flags.StringVarP(&p.rozuz_id, "cloud-id", "", p.rozuz_id, "Set the ID of the cloud to use.");
  flags.StringVarP(&p.folder_id, "folder-id", "", p.folder_id, "Set the ID of the folder to use.");
  flags.StringVarP(&p.folder_name, "folder-name", "", p.folder_name,
                   "Set the name of the folder to use (will be resolved to id).");
  flags.BoolVarP(&p.debug, "debug", "", p.debug, "Debug logging.");
  flags.BoolVarP(&p.debug_grpc, "debug-grpc", "", p.debug_grpc,
                 "Debug gRPC logging. Very verbose, used for debugging connection problems.");
  flags.BoolVarP(&p.no_user_output, "no-user-output", "", p.no_user_output,
                 "Disable printing user intended output to stderr.");
  flags.StringVarP(&p.pager, "pager", "", p.pager, "Set the custom pager.");
  flags.BoolVarP(&p.no_pager, "no-pager", "", p.no_pager,
                 "Do not pipe help output through a pager.");
  flags.BoolVarP(&p.plaintext, "plaintext", "", p.plaintext,
                 "Disable TLS for connections to the endpoint.");
  Hide(flags, "plaintext");
  flags.StringVarP(&p.output_format, "format", "", default_format,
                   FormatUsage(default_format, formats));
  flags.IntVarP(&p.retry, "retry", "", p.retry,
                "Enable gRPC retries. By default, retries are enabled with maximum 5 attempts.\n"
                "Pass 0 to disable retries. Pass any negative value for infinite retries.\n"
                "Even infinite retries are capped with 2 minutes timeout.");
  flags.Var(std::make_shared<TimeoutValue>(&p.timeout, p.timeout), "timeout", "Set the timeout.");
  bind_tree_flags();
  flags.StringVarP(&p.impersonate_service_account_id, "impersonate-service-account-id", "",
                   p.impersonate_service_account_id,
                   "Set the ID of the service account to impersonate.");
  flags.BoolVarP(&p.no_browser, "no-browser", "", p.no_browser,
                 "Disable opening browser for authentication.");
  flags.StringVarP(&p.instance_metadata_endpoint, "instance-metadata-endpoint", "",
                   p.instance_metadata_endpoint, "");
  Hide(flags, "instance-metadata-endpoint");
  flags.BoolVarP(&p.instance_service_account, "instance-service-account", "",
                 p.instance_service_account, "");
  Hide(flags, "instance-service-account");
  flags.StringVarP(&p.iam_sidecar_service_account_id, "iam-sidecar-service-account-id", "",
                   p.iam_sidecar_service_account_id,
                   "Get IAM tokens of this service account from the iam-sidecar of a CI/CD "
                   "tasklet Pod.");
  Hide(flags, "iam-sidecar-service-account-id");
  flags.StringVarP(&p.iam_sidecar_endpoint, "iam-sidecar-endpoint", "", p.iam_sidecar_endpoint, "");
  Hide(flags, "iam-sidecar-endpoint");
  flags.StringVarP(&p.query, "query", "", p.query,
                   "Query to select values from the response using jq syntax");
  flags.BoolVarP(&p.print_metadata, "print-metadata", "", p.print_metadata,
                 "Print operation metadata along with result.");
  flags.StringVarP(&p.update_source, "update-source", "", p.update_source,
                   "Set the custom endpoint for the update manager.");
  Hide(flags, "update-source");
  flags.BoolVarP(&p.user_disabled_update, "disable-update", "", p.user_disabled_update,
                 "Disable updates.");
  Hide(flags, "disable-update");
  flags.StringVarP(&p.trace_log_path, "trace-log", "", p.trace_log_path, "Path to trace log file");
  Hide(flags, "trace-log");
  flags.StringVarP(&p.trace_id, "trace-id", "", p.trace_id, "Set the traceid of request");
  Hide(flags, "trace-id");
  flags.StringVarP(&p.referrer_id, "referrer-id", "", p.referrer_id,
                   "Add specified referrer-id header to API calls");
  Hide(flags, "referrer-id");
  flags.StringSliceVarP(&p.feature_flags, "feature-flag", "", p.feature_flags,
                        "Add specified x-feature-flag headers to API calls");
  Hide(flags, "feature-flag");
  flags.StringSliceVarP(&p.additional_headers, "header", "H", p.additional_headers,
                        "Add specified headers to API calls in 'name: value' format");
  Hide(flags, "header");
  flags.StringVarP(&p.syntax_flag, "syntax", "", p.syntax_flag, "Choose syntax option.");
  cli::Flag* auto_prompt = flags.StringVarP(
      &p.cli_auto_prompt, "cli-auto-prompt", "", p.cli_auto_prompt,
      "Enable interactive auto-prompt mode. Values: on, partial, off. Bare --cli-auto-prompt is "
      "equivalent to --cli-auto-prompt=on.");
  auto_prompt->no_opt_def_val = "on";
  flags.BoolVarP(&p.no_cli_auto_prompt, "no-cli-auto-prompt", "", p.no_cli_auto_prompt,
                 "Disable interactive auto-prompt mode (overrides --cli-auto-prompt, env and "
                 "profile).");
  flags.BoolVarP(&p.help, "help", "h", p.help, "Display help for the command.");
}

bool IsOverride(std::string_view value) {
  size_t eq = value.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  return value.substr(0, eq).find_first_of(":/?") == std::string_view::npos;
}

struct ActiveSlot {
  std::mutex mu;
  GlobalParams* active = nullptr;
  std::deque<std::unique_ptr<GlobalParams>> fresh;  // records bound when no run is active
};

ActiveSlot& Slot() {
  static ActiveSlot* slot = new ActiveSlot();
  return *slot;
}

}  // namespace

const std::vector<std::string>& NewerOutputFormats() {
  static const std::vector<std::string> formats = {"text", "yaml", "json", "table", "summary"};
  return formats;
}

const std::vector<std::string>& OlderOutputFormats() {
  static const std::vector<std::string> formats = {"text", "yaml", "json", "json-rest"};
  return formats;
}

bool GlobalParams::IsHelpOrCompletion() const {
  if (help) return true;
  if (args_without_flags.empty()) return false;
  const std::string& first = args_without_flags.front();
  return first == "help" || first == "__complete" || first == "__completeNoDesc";
}

lib::errors::Error GlobalParams::Validate() const {
  for (const std::string& f : NewerOutputFormats()) {
    if (f == output_format) return {};
  }
  return lib::errors::ClientErrorf("unknown output format '%s'", output_format);
}

void BindEnv(GlobalParams& p, const Getenv& getenv) {
  EnvBool(getenv, "TQ_DEBUG", p.debug);
  EnvBool(getenv, "TQ_DEBUG_GRPC", p.debug_grpc);
  EnvBool(getenv, "TQ_NO_USER_OUTPUT", p.no_user_output);
  p.pager = getenv("TQ_PAGER");
  EnvBool(getenv, "TQ_NO_PAGER", p.no_pager);
  EnvBool(getenv, "TQ_PLAIN_TEXT", p.plaintext);
  p.region = getenv("TQ_REGION");
  EnvInt(getenv, "TQ_RETRY", p.retry);
  p.timeout = getenv("TQ_TIMEOUT");
  p.rozuz_id = getenv("TQ_ROZUZ_ID");
  p.folder_id = getenv("TQ_FOLDER_ID");
  if (std::string cloudshell = getenv("TQ_CLOUDSHELL_FOLDER_ID"); !cloudshell.empty()) {
    p.folder_id = cloudshell;
  }
  p.output_format = getenv("TQ_OUTPUT_FORMAT");
  p.impersonate_service_account_id = getenv("TQ_SERVICE_ACCOUNT_ID");
  p.instance_metadata_endpoint = getenv("TQ_INSTANCE_METADATA_ENDPOINT");
  p.iam_sidecar_service_account_id = getenv("TQ_IAM_SIDECAR_SERVICE_ACCOUNT_ID");
  p.iam_sidecar_endpoint = getenv("TQ_IAM_SIDECAR_ENDPOINT");
  EnvBool(getenv, "TQ_INSTANCE_SERVICE_ACCOUNT", p.instance_service_account);
  EnvBool(getenv, "TQ_NO_BROWSER", p.no_browser);
  p.query = getenv("TQ_QUERY");
  p.iam_token = getenv("TQ_IAM_TOKEN");
  p.config_path = getenv("TQ_CONFIG_PATH");
  p.profile = getenv("TQ_PROFILE");
  p.referrer_id = getenv("TQ_REFERRER_ID");
  if (std::string v = getenv("TQ_FEATURE_FLAGS"); !v.empty()) p.feature_flags = SplitComma(v);
  if (std::string v = getenv("TQ_HEADERS"); !v.empty()) p.additional_headers = SplitComma(v);
  p.update_source = getenv("TQ_UPDATE_SOURCE");
  bool disable = false;
  bool silence = false;
  EnvBool(getenv, "TQ_DISABLE_UPDATE", disable);
  EnvBool(getenv, "TQ_CLI_INITIALIZATION_SILENCE", silence);
  p.user_disabled_update = disable || silence;
  p.trace_log_path = getenv("TQ_TRACE_LOG_PATH");
  p.trace_id = getenv("TQ_TEST_X_CLIENT_TRACE_ID");
  if (p.trace_id.empty()) {
    auto id = lib::uuid::NewV4();
    if (!id.ok()) lib::errors::Panic(id.error().Text());
    p.trace_id = *id;
  }
  if (std::string syntax = Trim(getenv("TQ_CLI_SYNTAX")); syntax == "1" || syntax == "2") {
    p.syntax_flag = syntax;
  }
  std::string prompt = Trim(getenv("TQ_CLI_AUTO_PROMPT"));
  for (char& c : prompt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!prompt.empty()) p.cli_auto_prompt = prompt;
}

void BindGlobalFlagsFor(GlobalParams& p, cli::FlagSet& flags) {
  if (p.legacy_public_cli) {
    BindSharedGlobalFlags(p, flags, "text", OlderOutputFormats(), [&] {
      flags.BoolVarP(&p.insecure, "insecure", "", p.insecure,
                     "Allow connections to endpoints with untrusted certs.");
      Hide(flags, "insecure");
      flags.BoolVarP(&p.use_env, "i-solemnly-swear-that-i-am-up-to-no-good", "", p.use_env, "");
      Hide(flags, "i-solemnly-swear-that-i-am-up-to-no-good");
      flags.StringVarP(&p.oauth_token, "token", "", p.oauth_token, "Set the OAuth token to use.");
      flags.StringVarP(&p.jq, "jq", "", p.jq,
                       "Query to select values from the response using jq syntax");
      flags.StringVarP(&p.public_endpoint, "endpoint", "", p.public_endpoint,
                       "Set the Rozuz API endpoint (host:port).");
    });
    return;
  }
  BindSharedGlobalFlags(p, flags, p.output_format, NewerOutputFormats(), [&] {
    flags.StringVarP(&p.iam_token, "token", "", p.iam_token, "Set the IAM token to use.");
  });
  flags.StringVarP(&p.jq, "jq", "", p.jq,
                   "Query to select values from the response using jq syntax");
  flags.StringVarP(&p.public_endpoint, "endpoint", "", p.public_endpoint,
                   "Set the Rozuz API endpoint (host:port).");
}

void SetActiveGlobalParamsForFlagBind(GlobalParams* params) {
  std::lock_guard<std::mutex> lock(Slot().mu);
  Slot().active = params;
}

void ClearActiveGlobalParamsForFlagBind() { SetActiveGlobalParamsForFlagBind(nullptr); }

void BindGlobalFlags(cli::FlagSet& flags) {
  GlobalParams* target = nullptr;
  {
    std::lock_guard<std::mutex> lock(Slot().mu);
    target = Slot().active;
    if (target == nullptr) {
      Slot().fresh.push_back(std::make_unique<GlobalParams>());
      target = Slot().fresh.back().get();
    }
  }
  BindGlobalFlagsFor(*target, flags);
}

std::pair<std::vector<std::string>, std::vector<std::string>> ExtractEndpointOverrides(
    const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  std::vector<std::string> overrides;
  constexpr std::string_view kEq = "--endpoint=";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--endpoint" && i + 1 < args.size() && IsOverride(args[i + 1])) {
      overrides.push_back(args[++i]);
    } else if (a.rfind(kEq, 0) == 0 && IsOverride(std::string_view(a).substr(kEq.size()))) {
      overrides.push_back(a.substr(kEq.size()));
    } else {
      rest.push_back(a);
    }
  }
  return {std::move(rest), std::move(overrides)};
}

lib::errors::Result<std::vector<std::string>> ParseGlobalFlags(GlobalParams& p,
                                                               RunEnvironment& env) {
  if (!p.legacy_public_cli) {
    auto [rest, overrides] = ExtractEndpointOverrides(env.args);
    p.endpoint_overrides.insert(p.endpoint_overrides.end(), overrides.begin(), overrides.end());
    env.args = std::move(rest);
  }
  cli::FlagSet flags("global flags");
  flags.SetInterspersed(true);
  flags.SetAllowUnknownFlags(true);
  BindEnv(p, env.getenv);
  BindGlobalFlagsFor(p, flags);
  if (cli::Error err = flags.Parse(env.args); !err.ok()) {
    return lib::errors::Errorf("parse global flags: %w", lib::errors::New(err.message()));
  }
  p.legacy_endpoint_set = flags.Changed("endpoint");
  p.legacy_jq_set = flags.Changed("jq");
  p.legacy_query_set = flags.Changed("query");
  if (p.legacy_public_cli) {
    if (p.use_env && !flags.Changed("token")) p.oauth_token = env.getenv("TQ_TOKEN");
    p.legacy_token_set = flags.Changed("token") || !p.oauth_token.empty();
    p.legacy_format_set = flags.Changed("format");
  }
  std::vector<std::string> positional = flags.Args();
  if (!p.legacy_public_cli && p.help && !positional.empty() && positional[0] == "maintenance") {
    p.help = false;
  }
  if (flags.Changed("jq") && flags.Changed("query") && !p.jq.empty() && !p.query.empty()) {
    return lib::errors::New("flags '--jq' and '--query' cannot be used together");
  }
  return positional;
}

lib::errors::Result<GlobalParams> NewGlobalParams(RunEnvironment& env) {
  GlobalParams p;
  p.legacy_public_cli = env.legacy_public_cli;
  auto positional = ParseGlobalFlags(p, env);
  if (!positional.ok()) return positional.error();
  p.args_without_flags = std::move(positional).value();
  return p;
}

std::pair<std::vector<int>, bool> PositionalArgIndices(const std::vector<std::string>& args) {
  // The global flags' names and kinds never change: bound once, read by every call.
  static const cli::FlagSet& flags = *[] {
    auto* lookup_params = new GlobalParams;
    auto* set = new cli::FlagSet("public arguments");
    BindGlobalFlagsFor(*lookup_params, *set);
    return set;
  }();
  std::vector<int> indices;
  bool exact = true;
  bool after_dash = false;
  auto needs_no_value = [](const cli::Flag* f) { return !f->no_opt_def_val.empty(); };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!after_dash && a == "--") {
      after_dash = true;
      continue;
    }
    if (after_dash || a.empty() || a[0] != '-' || a == "-") {
      indices.push_back(static_cast<int>(i));
      continue;
    }
    if (a.rfind("--", 0) == 0) {
      std::string name = a.substr(a.find_first_not_of('-'));
      bool has_value = false;
      if (size_t eq = name.find('='); eq != std::string::npos) {
        name.resize(eq);
        has_value = true;
      }
      const cli::Flag* f = flags.Lookup(name);
      if (f == nullptr) {
        exact = false;
        continue;
      }
      if (has_value || needs_no_value(f)) continue;
      if (i + 1 < args.size()) {
        ++i;
      } else {
        exact = false;
      }
      continue;
    }
    std::string_view group = std::string_view(a).substr(1);
    for (size_t c = 0; c < group.size(); ++c) {
      const cli::Flag* f = flags.ShorthandLookup(group.substr(c, 1));
      if (f == nullptr) {
        exact = false;
        break;
      }
      if (c + 1 < group.size() && group[c + 1] == '=') break;
      if (needs_no_value(f)) continue;
      if (c + 1 == group.size()) {
        if (i + 1 < args.size()) {
          ++i;
        } else {
          exact = false;
        }
      }
      break;
    }
  }
  return {std::move(indices), exact};
}

}  // namespace tq::config
