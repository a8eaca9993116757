#include "app/public_dependencies.h"

#include <unistd.h>

#include "app/terminal.h"
#include "config/active_profile.h"
#include "config/public_load.h"
#include "framework/clierrors.h"
#include "framework/error_layout.h"
#include "lib/fs/path.h"
#include "lib/uuid/uuid.h"

namespace tq::app {

using lib::errors::Error;

PublicDependencies::PublicDependencies(config::GlobalParams& params, Environment& env)
    : framework::BasicDependencies(*env.out, *env.err, *env.fs, *env.clock),
      params_(&params),
      env_(&env) {}

std::unique_ptr<PublicDependencies> PublicDependencies::New(
    config::GlobalParams& params, Environment& env, const std::vector<ProfileSetup>& setups) {
  std::unique_ptr<PublicDependencies> deps(new PublicDependencies(params, env));
  deps->logger = &deps->discard_;

  config::ConvertOptions options;
  options.legacy_public_cli = params.legacy_public_cli;
  if (env.build_parameters) {
    options.default_region = env.build_parameters->default_region;
    options.override_zone = env.build_parameters->override_zone;
  }

  auto spec = config::LoadPublicConfigFile(params.config_path, options);
  if (!spec.ok()) {
    deps->init_error_ = framework::WithMessagef(spec.error(), "failed to load config file");
  } else {
    deps->profile_name_ = config::SelectPublicProfile(*spec, params, options);
    for (const ProfileSetup& setup : setups) setup(*spec, deps->profile_name_);
    auto active = config::CreateActiveProfile(*spec, params, deps->profile_name_);
    if (!active.ok()) {
      deps->init_error_ =
          framework::WithMessagef(active.error(), "failed to create active profile");
    } else {
      deps->active_ = std::move(active).value();
      deps->output_format = deps->active_->output_format;
      deps->print_metadata = deps->active_->print_metadata;
    }
  }
  if (deps->profile_name_.empty()) deps->profile_name_ = params.profile;

  deps->trace_id_ = deps->active_ ? deps->active_->trace_id : params.trace_id;
  if (deps->trace_id_.empty()) {
    auto id = lib::uuid::NewV4();
    if (id.ok()) deps->trace_id_ = *id;
  }
  deps->config_dir = deps->ConfigDir();
  deps->no_pager = params.no_pager;
  return deps;
}

Error PublicDependencies::Sdk() {
  if (init_error_) return init_error_;
  return lib::errors::New(kSdkUnavailable);
}

Error PublicDependencies::Shutdown(const framework::Context&) { return {}; }

std::string PublicDependencies::ConfigDir() {
  if (params_->config_path.empty()) return ".";
  return lib::fs::Dir(params_->config_path);
}

std::string PublicDependencies::TokenStorePath() const {
  const std::string dir =
      params_->config_path.empty() ? std::string(".") : lib::fs::Dir(params_->config_path);
  return lib::fs::Join({dir, "credentials", profile_name_});
}

bool PublicDependencies::IsFederationIAM() const {
  if (!active_ || !active_->iam_token.empty()) return false;
  return !active_->federation_id.empty() || !active_->userpool_id.empty() ||
         !active_->subject_id.empty() || !active_->username.empty();
}

bool PublicDependencies::Interactive() {
  if (env_->agent_mode) return false;
  if (!env_->Getenv("TQ_TEST_FORCE_INTERACTIVE").empty()) return true;
  return terminal::IsTerminal(STDERR_FILENO) && terminal::IsTerminal(STDOUT_FILENO);
}

Error ValidateLegacyConfig(PublicDependencies& deps) {
  const config::GlobalParams& params = deps.Params();
  if (!params.legacy_public_cli) return {};
  if (params.IsHelpOrCompletion()) return {};
  if (deps.InitError()) return deps.InitError();
  const std::string format = deps.ActiveProfile() ? deps.ActiveProfile()->output_format : "";
  if (format.empty()) return {};
  for (const std::string& f : config::OlderOutputFormats()) {
    if (f == format) return {};
  }
  return lib::errors::ClientErrorf("unknown output format '%s'", format);
}

void HandleError(PublicDependencies& deps, const Error& err) {
  framework::ErrorLayoutOptions options;
  options.debug = deps.Params().debug;
  options.client_trace_id = deps.TraceID();
  framework::PrintErrorLayout(deps.Stderr(), err, options);
  deps.Stderr().flush();
}

}  // namespace tq::app
