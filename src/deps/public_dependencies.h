// The per-run dependency container: the configuration file loaded, the profile selected and
// made active over the global parameters, the trace log and the run's logger, the call
// metadata, the folder and cloud look-ups, and the SDK, built once on first use. A failure of
// the set-up stays inside as the initialisation error; it surfaces at the first request for
// the SDK, or at once in the older tree (ValidateLegacyConfig).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "config/extensions.h"
#include "config/global_params.h"
#include "config/resolved_config.h"
#include "config/v2_spec.h"
#include "deps/credential_chain.h"
#include "deps/init_services.h"
#include "deps/metadata.h"
#include "deps/propagate.h"
#include "deps/run_env.h"
#include "deps/sdk_build.h"
#include "deps/trace_log.h"
#include "framework/context.h"
#include "framework/dependencies.h"
#include "framework/run_services.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"
#include "sdk/context.h"
#include "sdk/sdk.h"

namespace tq::deps {

// Called with the loaded configuration and the selected profile's name before the profile is
// made active.
using ProfileSetup = std::function<void(config::V2ConfigFileSpec& spec, const std::string& name)>;

// The framework's logger over the run's structured logger.
class LoggerAdapter final : public framework::Logger {
 public:
  explicit LoggerAdapter(const lib::log::Logger* logger) : logger_(logger) {}
  void Debug(std::string_view message, const framework::LogFields& fields) override;
  void Error(std::string_view message, const framework::LogFields& fields) override;

 private:
  const lib::log::Logger* logger_;
};

// The outgoing metadata of every call of the run: x-client-trace-id, referrer-id, one
// x-feature-flag per flag, then the profile's additional "name: value" headers.
sdk::Context InitializeContext(const sdk::Context& parent, const config::V2Profile& profile);

// "failed to initialize SDK: <text>", unwrapping to `err`.
lib::errors::Error SDKInitError(const lib::errors::Error& err);

// It is also the commands' seam to the run (framework::RunServices) and what the `init` wizard
// needs of the run (InitServices).
class PublicDependencies final : public framework::Dependencies,
                                 public framework::RunServices,
                                 public InitSource {
 public:
  // Never fails; see InitError. `env`'s stream slots must outlive the container.
  static std::unique_ptr<PublicDependencies> New(const config::GlobalParams& params, RunEnv env,
                                                 const std::vector<ProfileSetup>& setups);
  ~PublicDependencies() override;

  // The SDK, built on the first request under a lock; a failed build is remembered and
  // returned to every later request as "failed to initialize SDK: %v".
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() override;
  // A new SDK; on failure the earlier state stays.
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> RebuildSDK();

  // The kept initialisation error; empty when none.
  lib::errors::Error InitError() const;

  const framework::Context& Context() const { return ctx_; }
  // The context of calls: it carries the run's call metadata.
  const sdk::Context& CallContext() const override { return call_ctx_; }
  // Closes the trace log, flushes the logger and shuts the SDK's connections down; failures
  // are joined.
  lib::errors::Error Shutdown(const framework::Context& ctx);
  // <config folder>/credentials/<profile>.
  std::string TokenStorePath() const;
  // The active profile has no IAM token and names a federation, user pool, subject or user.
  bool IsFederationIAM() const;
  // Marks the profile's stored sign-in token expired, so the next build signs in again.
  lib::errors::Error ExpireCurrentCredentials() const;
  // --profile when given, else the configuration file's current profile.
  std::string ActiveProfileName() const;
  const config::GlobalParams& Params() const { return params_; }
  const std::optional<config::V2Profile>& ActiveProfile() const { return active_; }
  // The active profile; an empty one when the run has none.
  const config::V2Profile& Profile() const override;
  void LogInfo(std::string_view message) override { logger_.Info(message); }
  config::ResolvedConfig ResolvedConfig() const;
  // The run's x-client-trace-id.
  const std::string& TraceID() const { return trace_id_; }
  // The open trace file's path; empty without one.
  std::string LogFilePath() const;
  const lib::log::Logger& RunLogger() const override { return logger_; }
  bool Debug() const { return active_ && (active_->debug || active_->debug_grpc); }
  bool DebugGRPC() const { return active_ && active_->debug_grpc; }
  const RunEnv& Env() const { return env_; }
  const std::string& ApplicationPath() const { return env_.build.application_path; }
  const std::string& BinName() const { return env_.build.bin_name; }
  const std::string& ConfigPath() const { return params_.config_path; }
  // The loaded configuration; absent after a failed set-up.
  const std::optional<config::V2ConfigFileSpec>& ConfigMap() const { return spec_; }
  const std::string& HomeDir() const override { return env_.home_dir; }
  std::istream* Stdin() const override { return env_.in; }
  int StdinFd() const override { return 0; }
  std::shared_ptr<lib::fs::File> LogFile() const;
  std::string TraceLogPath() const { return active_ ? active_->trace_log_path : ""; }
  std::string TracingEndpoint() const { return ""; }
  std::string UpdateSource() const override { return active_ ? active_->update_source : ""; }
  bool UserDisabledUpdate() const { return active_ && active_->user_disabled_update; }
  bool AutoPromptActive() const { return params_.auto_prompt_active; }
  // The profile signs in through an internal federation, or names the "mdb" region.
  bool InternalUser() const;
  // The profile's extension blocks; "failed to configure config extensions" over a failure.
  lib::errors::Result<config::V2ExtensionMap> ExtensionMap() const;
  // Fills the request's empty scope ids from the profile and the metadata look-ups.
  void Propagate(const sdk::Context& ctx, google::protobuf::Message* request) override;
  // The cloud id, looked up once when the profile has none.
  lib::errors::Result<std::string> ResolveRozuzID(const sdk::Context& ctx);

  // The SDK of the named profile as the `init` wizard has just written it: the file is read
  // again, the profile made active without the run's credential flags and region, and the
  // metadata switches read as unset. Failures: "load initialized profile: %w", "resolve
  // initialized profile: %w", and the SDK's own. Nothing of this container changes.
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDKForProfile(const std::string& name) override;
  // The endpoint options and discovery dial options the SDK build uses, for this run's settings.
  lib::errors::Result<EndpointTransportResult> EndpointTransport() const override;
  // One List call to a discovery endpoint; failure "list api endpoints: %w".
  lib::errors::Result<tarvon::rozuz::endpoint::ListApiEndpointsResponse> ListEndpoints(
      const sdk::Context& ctx, std::shared_ptr<const sdk::Endpoint> endpoint) const override;

  // Settings of the metadata probes and the SDK build.
  void SetMetadataTokenTimeout(std::chrono::nanoseconds d) { metadata_token_timeout_ = d; }
  void SetSdkInitializationTimeout(std::chrono::nanoseconds d) { sdk_init_timeout_ = d; }
  void SetMetadataResolver(std::shared_ptr<OnceMetadataResolver> r) { resolver_ = std::move(r); }

  // framework::Dependencies
  framework::Logger* Logger() override { return &logger_adapter_; }
  std::ostream& Stdout() override;
  std::ostream& Stderr() override;
  lib::errors::Error PrepareCommand(const framework::Context& ctx) override;
  lib::errors::Result<framework::Value> Filter(const framework::Context& ctx,
                                               const framework::Value& value) override;
  lib::errors::Result<std::string> Encode(
      const framework::Context& ctx, const framework::Value& value, std::string_view default_format,
      const std::vector<framework::Column>& default_columns) override;
  bool PrintMetadata() override { return active_ && active_->print_metadata; }
  lib::fs::FileSystem& Filesystem() override { return *env_.fs; }
  std::string ConfigDir() override;
  bool Interactive() override;
  bool NoPager() override { return params_.no_pager; }
  std::string Getenv(std::string_view name) override { return env_.Getenv(name); }
  lib::clock::Clock& Clock() override { return *env_.clock; }

 private:
  PublicDependencies(const config::GlobalParams& params, RunEnv env);
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> Build();
  // The warning printer of the OAuth exchange; it outlives the container with the SDK.
  std::function<void()> OAuthDeprecationWarning() const;

  config::GlobalParams params_;
  RunEnv env_;
  std::optional<config::V2ConfigFileSpec> spec_;
  std::string profile_name_;
  std::optional<config::V2Profile> active_;
  std::string trace_id_;
  std::unique_ptr<TraceLog> trace_log_;
  lib::log::Logger logger_;
  LoggerAdapter logger_adapter_{&logger_};
  framework::Context ctx_ = framework::Context::Background();
  sdk::Context call_ctx_ = sdk::Context::Background();
  std::shared_ptr<MetadataChecker> checker_ = std::make_shared<MetadataChecker>();
  std::shared_ptr<OnceMetadataResolver> resolver_;
  bool tcp_only_probe_ = true;
  std::chrono::nanoseconds metadata_token_timeout_ = std::chrono::seconds(10);
  std::chrono::nanoseconds sdk_init_timeout_{0};

  mutable std::mutex sdk_mu_;
  std::shared_ptr<sdk::Sdk> sdk_;
  lib::errors::Error init_error_;
  std::shared_ptr<std::once_flag> oauth_warning_once_ = std::make_shared<std::once_flag>();
  std::shared_ptr<framework::Encoder> encoder_ = std::make_shared<framework::PlainEncoder>();
};

// Outside the older tree nothing to check. In it: nothing for help and completion requests,
// else the initialisation error, else "unknown output format '%s'" for a format the older tree
// lacks.
lib::errors::Error ValidateLegacyConfig(PublicDependencies& deps);

// Prints a failed run in the error layout on the container's error stream.
void HandleError(PublicDependencies& deps, const lib::errors::Error& err);

}  // namespace tq::deps
