// The per-run dependency container of tq as the run needs it: the configuration file loaded,
// the profile selected and made active over the global parameters, the run's context and
// logger, and the answers the command pipeline asks for. A failure of the set-up stays inside
// as the container's initialisation error; it surfaces at the first request for the SDK, or at
// once in the older tree (ValidateLegacyConfig).
//
// Not here yet: the trace log (the run logs nowhere), the SDK itself (every request fails with
// kSdkUnavailable once set-up succeeded), the credential chain, the output encoders and jq
// (framework::PlainEncoder, no query).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/environment.h"
#include "config/global_params.h"
#include "config/v2_spec.h"
#include "framework/basic_dependencies.h"
#include "framework/context.h"

namespace tq::app {

// Called with the loaded configuration and the selected profile's name before the profile is
// made active.
using ProfileSetup = std::function<void(config::V2ConfigFileSpec& spec, const std::string& name)>;

inline constexpr char kSdkUnavailable[] =
    "internal error: calls to the platform are not available in this build";

class PublicDependencies final : public framework::BasicDependencies {
 public:
  // Never fails; see InitError. `params` and `env` must outlive the container.
  static std::unique_ptr<PublicDependencies> New(config::GlobalParams& params, Environment& env,
                                                 const std::vector<ProfileSetup>& setups);

  // The failure of loading the configuration or making the profile active; empty when none.
  const lib::errors::Error& InitError() const { return init_error_; }
  // The SDK seam: the initialisation error, else kSdkUnavailable.
  lib::errors::Error Sdk();

  const framework::Context& Context() const { return ctx_; }
  // The trace log would be closed here and the SDK shut down; failures are joined.
  lib::errors::Error Shutdown(const framework::Context& ctx);
  // <config folder>/credentials/<profile>.
  std::string TokenStorePath() const;
  // The active profile has no IAM token and names a federation, user pool, subject or user.
  bool IsFederationIAM() const;

  const config::GlobalParams& Params() const { return *params_; }
  const std::optional<config::V2Profile>& ActiveProfile() const { return active_; }
  // The run's x-client-trace-id.
  const std::string& TraceID() const { return trace_id_; }
  std::string ConfigDir() override;
  bool Interactive() override;
  bool NoPager() override { return params_->no_pager; }
  std::string Getenv(std::string_view name) override { return env_->Getenv(name); }

 private:
  PublicDependencies(config::GlobalParams& params, Environment& env);

  config::GlobalParams* params_;
  Environment* env_;
  lib::errors::Error init_error_;
  std::string profile_name_;
  std::optional<config::V2Profile> active_;
  std::string trace_id_;
  framework::Context ctx_ = framework::Context::Background();
  framework::DiscardLogger discard_;
};

// Outside the older tree nothing to check. In it: nothing for help and completion requests,
// else the initialisation error, else "unknown output format '%s'" for a format the older tree
// lacks.
lib::errors::Error ValidateLegacyConfig(PublicDependencies& deps);

// Prints a failed run in the error layout on the container's error stream.
void HandleError(PublicDependencies& deps, const lib::errors::Error& err);

}  // namespace tq::app
