#include "deps/public_dependencies.h"

#include <unistd.h>

#include <iostream>

#include "config/active_profile.h"
#include "config/public_load.h"
#include "deps/result_io.h"
#include "deps/sdk_build.h"
#include "fedcreds/credentials/credentials.h"
#include "framework/clierrors.h"
#include "framework/error_layout.h"
#include "lib/errors/client_error.h"
#include "lib/errors/errors.h"
#include "lib/fs/path.h"
#include "lib/log/field.h"
#include "lib/uuid/uuid.h"
#include "sdk/resolvers.h"

namespace tq::deps {
namespace {

using lib::errors::Error;
using lib::errors::Result;

std::string Trim(std::string_view s) {
  const char* ws = " \t\r\n\v\f";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return "";
  const size_t e = s.find_last_not_of(ws);
  return std::string(s.substr(b, e - b + 1));
}

std::ostream& NullStream() {
  static std::ostream* null = new std::ostream(nullptr);
  return *null;
}

}  // namespace

void LoggerAdapter::Debug(std::string_view message, const framework::LogFields& fields) {
  std::vector<lib::log::Field> f(fields.begin(), fields.end());
  logger_->Log(lib::log::Level::kDebug, message, f);
}

void LoggerAdapter::Error(std::string_view message, const framework::LogFields& fields) {
  std::vector<lib::log::Field> f(fields.begin(), fields.end());
  logger_->Log(lib::log::Level::kError, message, f);
}

sdk::Context InitializeContext(const sdk::Context& parent, const config::V2Profile& profile) {
  sdk::Context ctx = parent.WithMetadata("x-client-trace-id", profile.trace_id);
  if (!profile.referrer_id.empty()) ctx = ctx.WithMetadata("referrer-id", profile.referrer_id);
  if (profile.feature_flags) {
    for (const std::string& flag : *profile.feature_flags) {
      ctx = ctx.WithMetadata("x-feature-flag", flag);
    }
  }
  if (profile.additional_headers) {
    for (const std::string& header : *profile.additional_headers) {
      const size_t colon = header.find(':');
      std::string name = Trim(std::string_view(header).substr(0, colon));
      std::string value =
          colon == std::string::npos ? "" : Trim(std::string_view(header).substr(colon + 1));
      // gRPC sends header names in lower case.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      ctx = ctx.WithMetadata(name, std::move(value));
    }
  }
  return ctx;
}

Error SDKInitError(const Error& err) {
  return lib::errors::Errorf("failed to initialize SDK: %w", err);
}

PublicDependencies::PublicDependencies(const config::GlobalParams& params, RunEnv env)
    : params_(params), env_(std::move(env)) {}

PublicDependencies::~PublicDependencies() {
  if (trace_log_) (void)trace_log_->Close();
}

std::unique_ptr<PublicDependencies> PublicDependencies::New(
    const config::GlobalParams& given, RunEnv env, const std::vector<ProfileSetup>& setups) {
  config::GlobalParams params = given;
  if (params.update_source.empty()) params.update_source = env.build.update_source_base_url;
  if (params.config_path.empty()) {
    params.config_path = lib::fs::Clean(env.home_dir + "/" + env.build.home_config_path);
  }
  std::unique_ptr<PublicDependencies> deps(new PublicDependencies(params, std::move(env)));
  PublicDependencies& d = *deps;
  auto fail = [&](const Error& err, const char* line) {
    d.init_error_ = SDKInitError(framework::WithMessagef(err, line));
    d.spec_.reset();
    d.active_.reset();
    d.logger_ = lib::log::Logger();
    d.trace_id_ = params.trace_id;
    return std::move(deps);
  };

  config::ConvertOptions options;
  options.legacy_public_cli = d.env_.legacy_public_cli;
  if (!d.env_.build.default_region.empty()) options.default_region = d.env_.build.default_region;
  options.override_zone = d.env_.build.override_zone;
  auto spec = config::LoadPublicConfigFile(params.config_path, options);
  if (!spec.ok()) return fail(spec.error(), "failed to load config file");
  d.spec_ = std::move(*spec);
  d.profile_name_ = config::SelectPublicProfile(*d.spec_, params, options);
  for (const ProfileSetup& setup : setups) setup(*d.spec_, d.profile_name_);
  auto active = config::CreateActiveProfile(*d.spec_, params, d.profile_name_);
  if (!active.ok()) return fail(active.error(), "failed to create active profile");
  d.active_ = std::move(*active);

  auto log = OpenTraceLog(*d.active_, params, d.env_);
  if (!log.ok()) return fail(log.error(), "failed to open trace log");
  d.trace_log_ = std::move(*log);
  d.logger_ = d.trace_log_->logger;

  d.trace_id_ = d.active_->trace_id;
  if (d.trace_id_.empty()) {
    auto id = lib::uuid::NewV4();
    if (id.ok()) d.trace_id_ = *id;
    d.active_->trace_id = d.trace_id_;
  }
  d.call_ctx_ = InitializeContext(sdk::Context::Background(), *d.active_);

  const config::V2Profile& p = *d.active_;
  d.logger_.Debug(
      "Active profile resolved",
      {lib::log::String("profile", d.profile_name_), lib::log::String("region", p.region),
       lib::log::String("rozuz_id", p.rozuz_id), lib::log::String("folder_id", p.folder_id),
       lib::log::String("organization_id", p.organization_id),
       lib::log::String("federation_id", p.federation_id),
       lib::log::String("federation_endpoint", p.federation_endpoint)});

  OnceMetadataResolver::Options ro;
  ro.profile = &*d.active_;
  ro.checker = d.checker_;
  ro.logger = d.logger_;
  PublicDependencies* self = &d;
  ro.stderr_stream = [self]() -> std::ostream* { return &self->Stderr(); };
  ro.clock = d.env_.clock;
  // The metadata service that the SDK's credentials use, so that one setting moves both.
  const std::string addr = d.env_.Getenv("TQ_METADATA_ADDR");
  ro.imds_addr = addr;
  ro.by_name = [self](const sdk::Context& ctx, const std::string& name) -> Result<std::string> {
    auto s = self->SDK();
    if (!s.ok()) return s.error();
    sdk::resolvers::BaseNameResolver r(
        name, "Folder", {sdk::resolvers::RozuzID(self->active_ ? self->active_->rozuz_id : "")});
    const sdk::resolvers::ResourceKind kind{"Folder",
                                            "tarvon.rozuz.resourcemanager.v1.FolderService.List",
                                            "rozuz_id", "cloud", "folders"};
    if (Error e = sdk::resolvers::Resolve(**s, ctx, kind, &r)) return e;
    return r.ID();
  };
  d.resolver_ = std::make_shared<OnceMetadataResolver>(std::move(ro));
  return deps;
}

Error PublicDependencies::InitError() const {
  std::lock_guard<std::mutex> lock(sdk_mu_);
  return init_error_;
}

config::ResolvedConfig PublicDependencies::ResolvedConfig() const {
  config::ResolvedConfig cfg = config::V2ToConfig(active_ ? &*active_ : nullptr);
  cfg.profile = ActiveProfileName();
  // The flags decide: an explicit --retry 0 turns retries off although the overlay skips zeros.
  cfg.client.retries = params_.retry;
  cfg.client.skip_tls_verify = params_.insecure;
  return cfg;
}

Result<std::shared_ptr<sdk::Sdk>> PublicDependencies::Build() {
  const config::ResolvedConfig cfg = ResolvedConfig();
  ChainInput chain;
  chain.cfg = &cfg;
  chain.profile = active_ ? &*active_ : nullptr;
  chain.profile_name = ActiveProfileName();
  chain.env = &env_;
  chain.logger = logger_;
  chain.checker = checker_;
  chain.tcp_only_probe = tcp_only_probe_;
  chain.metadata_token_timeout = metadata_token_timeout_;
  chain.token_store_path = TokenStorePath();
  chain.config_path = params_.config_path;
  chain.interactive = Interactive();

  SdkBuildInput in;
  in.ctx = call_ctx_;
  in.cfg = &cfg;
  in.params = &params_;
  in.env = &env_;
  in.logger = logger_;
  in.debug_grpc = DebugGRPC();
  in.credentials = [&chain](const sdk::Context& ctx) { return SDKCredentials(ctx, chain); };
  in.oauth_warning = OAuthDeprecationWarning();
  in.timeout = sdk_init_timeout_;
  return BuildSdk(in);
}

Result<std::shared_ptr<sdk::Sdk>> PublicDependencies::SDK() {
  std::lock_guard<std::mutex> lock(sdk_mu_);
  if (init_error_) return init_error_;
  if (sdk_) return sdk_;
  auto built = Build();
  if (!built.ok()) {
    init_error_ = SDKInitError(built.error());
    return init_error_;
  }
  sdk_ = *built;
  return sdk_;
}

Result<std::shared_ptr<sdk::Sdk>> PublicDependencies::RebuildSDK() {
  std::lock_guard<std::mutex> lock(sdk_mu_);
  auto built = Build();
  if (!built.ok()) return built.error();
  if (sdk_ && !init_error_) (void)sdk_->Shutdown();
  sdk_ = *built;
  init_error_ = Error();
  return sdk_;
}

std::function<void()> PublicDependencies::OAuthDeprecationWarning() const {
  std::shared_ptr<std::once_flag> once = oauth_warning_once_;
  const RunEnv env = env_;
  return [once, env] {
    std::call_once(*once, [&env] {
      if (env.Getenv("TQ_SUPPRESS_DEPRECATION_WARNINGS") == "1") return;
      if (env.err == nullptr || *env.err == nullptr) return;
      std::ostream& err = **env.err;
      err << "Warning: Tarvon ID OAuth token authentication in Tarvon Rozuz CLI is "
             "deprecated.\nPlease switch to a supported authentication method.\nSee docs: "
             "https://tarvon.example/docs/cli/oauth-deprecation\n";
      err.flush();
    });
  };
}

Result<EndpointTransportResult> PublicDependencies::EndpointTransport() const {
  const config::ResolvedConfig cfg = ResolvedConfig();
  SdkBuildInput in;
  in.cfg = &cfg;
  in.params = &params_;
  in.env = &env_;
  in.logger = logger_;
  in.debug_grpc = DebugGRPC();
  return deps::EndpointTransport(in);
}

Result<tarvon::rozuz::endpoint::ListApiEndpointsResponse> PublicDependencies::ListEndpoints(
    const sdk::Context& ctx, std::shared_ptr<const sdk::Endpoint> endpoint) const {
  return deps::ListEndpoints(ctx, std::move(endpoint));
}

Result<std::shared_ptr<sdk::Sdk>> PublicDependencies::SDKForProfile(const std::string& name) {
  config::GlobalParams params = params_;
  params.profile = name;
  params.args_without_flags = {"init"};
  params.iam_token.clear();
  params.oauth_token.clear();
  params.legacy_token_set = false;
  params.impersonate_service_account_id.clear();
  params.instance_service_account = false;
  params.iam_sidecar_service_account_id.clear();
  params.iam_sidecar_endpoint.clear();
  params.region.clear();

  RunEnv env = env_;
  auto lookup = env_.getenv;
  env.getenv = [lookup](std::string_view key) -> std::string {
    if (key == kAssumeMetadataEnv || key == kAssumeUnderlayMetadataEnv) return "";
    return lookup ? lookup(key) : "";
  };

  config::ConvertOptions options;
  options.legacy_public_cli = env.legacy_public_cli;
  if (!env.build.default_region.empty()) options.default_region = env.build.default_region;
  options.override_zone = env.build.override_zone;
  auto spec = config::LoadPublicConfigFile(params.config_path, options);
  if (!spec.ok()) return lib::errors::Errorf("load initialized profile: %w", spec.error());
  auto active = config::CreateActiveProfile(*spec, params, name);
  if (!active.ok()) return lib::errors::Errorf("resolve initialized profile: %w", active.error());

  std::unique_ptr<PublicDependencies> other(new PublicDependencies(params, std::move(env)));
  other->spec_ = std::move(*spec);
  other->profile_name_ = name;
  other->active_ = std::move(*active);
  other->trace_id_ = trace_id_;
  other->logger_ = logger_;
  other->call_ctx_ = call_ctx_;
  other->oauth_warning_once_ = oauth_warning_once_;
  return other->SDK();
}

Error PublicDependencies::Shutdown(const framework::Context&) {
  std::vector<Error> errs;
  if (trace_log_) {
    errs.push_back(trace_log_->Close());
    trace_log_.reset();
  }
  std::lock_guard<std::mutex> lock(sdk_mu_);
  if (sdk_) errs.push_back(sdk_->Shutdown());
  return lib::errors::Join(errs);
}

std::shared_ptr<lib::fs::File> PublicDependencies::LogFile() const {
  return trace_log_ ? trace_log_->file : nullptr;
}

bool PublicDependencies::InternalUser() const {
  if (!active_) return false;
  // The sign-in services of the maker's own staff.
  static const char* const kInternalFederations[] = {"auth.staff.tarvon.example",
                                                     "auth.staff-preprod.tarvon.example"};
  for (const char* f : kInternalFederations) {
    if (active_->federation_endpoint == f) return true;
  }
  return active_->region == "mdb";
}

Result<config::V2ExtensionMap> PublicDependencies::ExtensionMap() const {
  static const std::map<std::string, lib::yaml::DocNode> kNone;
  auto map = config::ParseV2Extensions(active_ ? active_->extensions : kNone,
                                       &config::DefaultExtensionRegistry());
  if (!map.ok()) {
    return framework::WithMessagef(map.error(), "failed to configure config extensions");
  }
  return map;
}

std::string PublicDependencies::LogFilePath() const {
  return trace_log_ && trace_log_->file ? trace_log_->file->Name() : "";
}

std::ostream& PublicDependencies::Stdout() {
  return env_.out && *env_.out ? **env_.out : NullStream();
}

std::ostream& PublicDependencies::Stderr() {
  return env_.err && *env_.err ? **env_.err : NullStream();
}

Error PublicDependencies::PrepareCommand(const framework::Context&) {
  if (!active_ || !active_->folder_id.empty() || !resolver_) return {};
  auto id = resolver_->ResolveFolderID(call_ctx_);
  if (!id.ok()) return lib::errors::Errorf("resolve active folder ID: %w", id.error());
  active_->folder_id = *id;
  return {};
}

Result<std::string> PublicDependencies::ResolveRozuzID(const sdk::Context& ctx) {
  if (!active_) return std::string();
  if (!active_->rozuz_id.empty() || !resolver_) return active_->rozuz_id;
  auto id = resolver_->ResolveRozuzID(ctx);
  if (id.ok()) active_->rozuz_id = *id;
  return id;
}

void PublicDependencies::Propagate(const sdk::Context& ctx, google::protobuf::Message* request) {
  if (!active_) return;
  ScopeSources sources;
  sources.profile = &*active_;
  sources.logger = logger_;
  if (resolver_) {
    sources.resolve_rozuz_id = [this, ctx] { return ResolveRozuzID(ctx); };
    sources.resolve_folder_id = [this, ctx]() -> Result<std::string> {
      auto id = resolver_->ResolveFolderID(ctx);
      if (id.ok()) active_->folder_id = *id;
      return id;
    };
  }
  deps::Propagate(request, sources);
}

Result<framework::Value> PublicDependencies::Filter(const framework::Context&,
                                                    const framework::Value& value) {
  return FilterValue(value, active_ ? active_->query : "");
}

Result<std::string> PublicDependencies::Encode(const framework::Context&,
                                               const framework::Value& value,
                                               std::string_view default_format,
                                               const std::vector<framework::Column>& columns) {
  static const std::vector<std::string> kNoSummary;
  return EncodeValue(value, active_ ? active_->output_format : "",
                     active_ && active_->summary ? *active_->summary : kNoSummary, default_format,
                     columns, *encoder_);
}

std::string PublicDependencies::ConfigDir() {
  if (params_.config_path.empty()) return ".";
  return lib::fs::Dir(params_.config_path);
}

std::string PublicDependencies::ActiveProfileName() const {
  if (!params_.profile.empty()) return params_.profile;
  return spec_ ? spec_->current_profile : "";
}

std::string PublicDependencies::TokenStorePath() const {
  const std::string dir =
      params_.config_path.empty() ? std::string(".") : lib::fs::Dir(params_.config_path);
  return lib::fs::Join({dir, "credentials", ActiveProfileName()});
}

bool PublicDependencies::IsFederationIAM() const {
  if (!active_ || !active_->iam_token.empty()) return false;
  return !active_->federation_id.empty() || !active_->userpool_id.empty() ||
         !active_->subject_id.empty() || !active_->username.empty();
}

Error PublicDependencies::ExpireCurrentCredentials() const {
  return fedcreds::credentials::ExpireCurrentCredentials(*env_.fs, TokenStorePath(), logger_,
                                                         *env_.clock);
}

bool PublicDependencies::Interactive() {
  if (env_.agent_mode) return false;
  if (!env_.Getenv("TQ_TEST_FORCE_INTERACTIVE").empty()) return true;
  return isatty(STDERR_FILENO) && isatty(STDOUT_FILENO);
}

Error ValidateLegacyConfig(PublicDependencies& deps) {
  const config::GlobalParams& params = deps.Params();
  if (!params.legacy_public_cli) return {};
  if (params.IsHelpOrCompletion()) return {};
  if (Error e = deps.InitError()) return e;
  const std::string format = deps.ActiveProfile() ? deps.ActiveProfile()->output_format : "";
  // No format in the profile means the command's own default.
  if (format.empty()) return {};
  for (const std::string& f : config::OlderOutputFormats()) {
    if (f == format) return {};
  }
  return lib::errors::ClientErrorf("unknown output format '%s'", format);
}

void HandleError(PublicDependencies& deps, const Error& err) {
  framework::ErrorLayoutOptions options;
  options.debug = deps.Debug();
  options.client_trace_id = deps.TraceID();
  options.trace_log_path = deps.LogFilePath();
  framework::PrintErrorLayout(deps.Stderr(), err, options);
  deps.Stderr().flush();
}

const config::V2Profile& PublicDependencies::Profile() const {
  static const config::V2Profile kEmpty;
  return active_ ? *active_ : kEmpty;
}

}  // namespace tq::deps
