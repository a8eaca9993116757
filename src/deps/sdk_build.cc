#include "deps/sdk_build.h"

#include "config/regions.h"
#include "config/routing.h"
#include "framework/clierrors.h"
#include "lib/errors/client_error.h"
#include "lib/errors/errors.h"
#include "lib/gofmt/sprintf.h"
#include "lib/log/field.h"
#include "sdk/call_ids.h"
#include "sdk/connector.h"
#include "sdk/discovery.h"
#include "sdk/dynamic_endpoints.h"
#include "sdk/middleware/grpc_debug.h"
#include "sdk/middleware/iam_token_credentials.h"

namespace tq::deps {
namespace {

using lib::errors::Error;
using lib::errors::Result;
namespace creds = sdk::credentials;

// Prints the deprecation warning before each exchange of an OAuth token.
class OAuthDeprecationCredentials final : public creds::ExchangeableCredentials {
 public:
  OAuthDeprecationCredentials(CredentialsPtr inner, std::function<void()> warn)
      : inner_(std::move(inner)), warn_(std::move(warn)) {}
  Result<creds::CredentialsTokenRequest> IAMTokenRequest() const override {
    if (warn_) warn_();
    return creds::AsExchangeable(inner_.get())->IAMTokenRequest();
  }
  std::string TypeName() const override { return "public.oauthDeprecationCredentials"; }

 private:
  CredentialsPtr inner_;
  std::function<void()> warn_;
};

sdk::EndpointOption OptionOf(config::EndpointTransport t) {
  return t == config::EndpointTransport::kPlaintext ? sdk::PlaintextOption()
                                                    : sdk::SkipTLSVerifyOption();
}

}  // namespace

std::string BuildUserAgent(const BuildConstants& build, bool auto_prompt_active) {
  std::string program = build.bin_name;
  if (program == "beta") {
    program = build.application_path.substr(0, build.application_path.find(' '));
  }
  const std::string version =
      build.base_version + (auto_prompt_active ? "-auto-prompt" : "-syntax-2");
  return lib::gofmt::Sprintf("%s-cli/%s (%s; %s)", program, version, build.os, build.arch);
}

std::vector<sdk::retry::RetryOption> RetryOptions(int64_t count) {
  if (count == 0) return {};
  int attempts = static_cast<int>(std::min<int64_t>(count, 5));
  if (count < 0) attempts = 5;
  return {sdk::retry::WithRetries("", "", attempts), sdk::retry::WithThrottlingMode("temporary")};
}

std::vector<sdk::DialOption> CallDialOptions(const std::string& user_agent, bool debug_grpc,
                                             const lib::log::Logger& logger) {
  std::vector<sdk::DialOption> out;
  out.push_back(sdk::WithMiddleware(sdk::IdempotencyMiddleware()));
  out.push_back(sdk::WithMiddleware(sdk::RequestIdMiddleware()));
  if (debug_grpc) out.push_back(sdk::WithMiddleware(sdk::middleware::GrpcDebugMiddleware(logger)));
  out.push_back(sdk::WithUserAgent(user_agent));
  out.push_back(sdk::WithDisableServiceConfigResolution());
  out.push_back(sdk::WithMaxReceiveMessageSize(kMaxReceiveMessageSize));
  return out;
}

std::vector<sdk::EndpointOption> EndpointTransportOptions(const config::ResolvedConfig& cfg) {
  std::vector<sdk::EndpointOption> out;
  if (cfg.client.skip_tls_verify) out.push_back(sdk::SkipTLSVerifyOption());
  if (cfg.client.plaintext) out.push_back(sdk::PlaintextOption());
  return out;
}

Result<tarvon::rozuz::endpoint::ListApiEndpointsResponse> ListEndpoints(
    const sdk::Context& ctx, std::shared_ptr<const sdk::Endpoint> endpoint) {
  auto connector = std::make_shared<sdk::SingleConnector>(
      std::make_shared<sdk::SingleEndpointResolver>(std::move(endpoint)));
  sdk::ApiEndpointClient client(connector);
  auto response = client.List(ctx, tarvon::rozuz::endpoint::ListApiEndpointsRequest());
  if (!response.ok()) return lib::errors::Errorf("list api endpoints: %w", response.error());
  return response;
}

Result<EndpointTransportResult> EndpointTransport(const SdkBuildInput& in) {
  EndpointTransportResult out;
  out.endpoint_options = EndpointTransportOptions(*in.cfg);
  out.discovery_dial_options = CallDialOptions(
      BuildUserAgent(in.env->build, in.params->auto_prompt_active), in.debug_grpc, in.logger);
  const auto retry = RetryOptions(in.cfg->client.retries);
  if (!retry.empty()) {
    auto dial = sdk::retry::RetryDialOption(retry);
    if (!dial.ok()) return lib::errors::Errorf("configure discovery retries: %w", dial.error());
    out.discovery_dial_options.push_back(*dial);
  }
  return out;
}

Result<std::shared_ptr<const sdk::EndpointsResolver>> BuildEndpointsResolver(
    const sdk::Context& ctx, const SdkBuildInput& in, const std::string& api_endpoint) {
  auto overrides =
      config::ParseEndpointOverridesWithPrefix(in.params->endpoint_overrides, "tarvon.rozuz.");
  if (!overrides.ok()) {
    return framework::WithMessagef(overrides.error(), "failed to parse --endpoint overrides");
  }
  auto transport = EndpointTransport(in);
  if (!transport.ok()) return transport.error();
  const std::vector<sdk::EndpointOption>& options = transport->endpoint_options;
  std::vector<sdk::DialOption>& discovery = transport->discovery_dial_options;
  sdk::Endpoint endpoint = *sdk::EndpointParams(api_endpoint, options).Build();
  for (auto& d : discovery) endpoint.dial_options.push_back(std::move(d));

  auto listed = ListEndpoints(ctx, std::make_shared<const sdk::Endpoint>(std::move(endpoint)));
  if (!listed.ok()) return listed.error();
  in.logger.Debug("Public SDK endpoints discovered",
                  {lib::log::String("discovery_endpoint", api_endpoint),
                   lib::log::Int("endpoint_count", listed->endpoints_size())});

  std::map<std::string, std::string> by_id;
  for (const auto& e : listed->endpoints()) by_id[e.id()] = e.address();
  sdk::PrefixToEndpoint map;
  for (const sdk::DynamicEndpoint& row : sdk::DynamicEndpoints()) {
    auto it = by_id.find(row.endpoint_id);
    if (it == by_id.end()) continue;
    map.Set(row.prefix, std::make_shared<sdk::EndpointParams>(it->second, options));
  }
  map.Set(sdk::kEndpointPrefix, std::make_shared<sdk::EndpointParams>(api_endpoint, options));

  sdk::PrefixToEndpoint user;
  for (const config::EndpointOverride& o : *overrides) {
    std::vector<sdk::EndpointOption> own;
    if (o.transport != config::EndpointTransport::kTLS) own.push_back(OptionOf(o.transport));
    user.Set(o.proto_name, std::make_shared<sdk::EndpointParams>(o.address, std::move(own)));
  }
  return std::shared_ptr<const sdk::EndpointsResolver>(
      std::make_shared<sdk::PrefixEndpointsResolver>(map.Merge(user)));
}

Result<std::shared_ptr<sdk::Sdk>> BuildSdk(const SdkBuildInput& in) {
  const auto bound = in.timeout.count() > 0 ? in.timeout : std::chrono::seconds(10);
  auto [ctx, cancel] =
      in.ctx.WithTimeout(std::chrono::duration_cast<sdk::Context::Clock::duration>(bound));
  struct Release {
    std::function<void()> fn;
    ~Release() { fn(); }
  } release{cancel};

  auto credentials = in.credentials(ctx);
  if (!credentials.ok()) {
    if (in.env->agent_mode) return lib::errors::Errorf("get credentials: %w", credentials.error());
    return framework::WithMessagef(credentials.error(), "failed to get credentials");
  }
  CredentialsPtr creds = *credentials;
  if (in.cfg->auth.iam_token.empty() && !in.cfg->auth.oauth_token.empty() &&
      creds::AsExchangeable(creds.get()) != nullptr) {
    creds = std::make_shared<OAuthDeprecationCredentials>(creds, in.oauth_warning);
  }

  std::string api_endpoint = in.cfg->endpoints.public_api;
  if (api_endpoint.empty()) {
    if (const config::RegionParams* region = config::FindRegion(in.cfg->endpoints.region)) {
      api_endpoint = region->public_api_endpoint;
    }
  }
  if (api_endpoint.empty()) {
    return lib::errors::ClientErrorf("rozuz API endpoint is not configured for region %q",
                                     in.cfg->endpoints.region);
  }

  auto resolver = BuildEndpointsResolver(ctx, in, api_endpoint);
  if (!resolver.ok()) return lib::errors::Errorf("build endpoints resolver: %w", resolver.error());

  auto auth_endpoint = (*resolver)->Resolve(ctx, kIamTokenCreateMethod);
  if (!auth_endpoint.ok()) {
    return framework::WithMessagef(
        framework::WithMessagef(auth_endpoint.error(), "failed to get sdk authenticator endpoint"),
        "failed to create sdk authenticator");
  }
  auto authenticator = creds::NewAuthenticatorFromEndpoint(in.logger, creds, *auth_endpoint);
  if (!authenticator.ok()) {
    return framework::WithMessagef(
        framework::WithMessagef(authenticator.error(), "failed to create authenticator"),
        "failed to create sdk authenticator");
  }
  auto impersonated = GetImpersonatedToken(ctx, *in.cfg, **authenticator);
  if (!impersonated.ok()) {
    return lib::errors::Errorf("get impersonated token: %w", impersonated.error());
  }
  if (*impersonated) {
    creds = creds::IAMTokenWithExpiry((*impersonated)->token, (*impersonated)->expires_at);
  }

  std::vector<sdk::Option> options;
  options.push_back(
      sdk::WithCredentials(sdk::middleware::IamTokenCredentials(creds, in.logger, in.env->clock)));
  options.push_back(sdk::WithEndpointsResolver(*resolver));
  const auto retry = RetryOptions(in.cfg->client.retries);
  if (!retry.empty()) options.push_back(sdk::WithRetryOptions(retry));
  options.push_back(sdk::WithCustomDialOptions(CallDialOptions(
      BuildUserAgent(in.env->build, in.params->auto_prompt_active), in.debug_grpc, in.logger)));
  auto built = sdk::Sdk::Build(in.ctx, options);
  if (!built.ok()) return lib::errors::Errorf("build sdk: %w", built.error());
  return *built;
}

}  // namespace tq::deps
