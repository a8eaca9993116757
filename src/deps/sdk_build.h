// Building the run's SDK: credentials, the API endpoint, discovery with the user's endpoint
// overrides, impersonation, and the dial options, user agent and retry configuration that
// every call of the run goes with.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/global_params.h"
#include "config/resolved_config.h"
#include "deps/credential_chain.h"
#include "deps/run_env.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"
#include "sdk/context.h"
#include "sdk/endpoints.h"
#include "sdk/retry.h"
#include "sdk/sdk.h"
#include "tarvon/rozuz/endpoint/api_endpoint_service.pb.h"

namespace tq::deps {

inline constexpr int kMaxReceiveMessageSize = 32 * 1024 * 1024;
inline constexpr char kIamTokenCreateMethod[] = "tarvon.rozuz.iam.v1.IamTokenService.Create";

// "<program>-cli/<version>-syntax-2 (<os>; <arch>)"; "-auto-prompt" in place of "-syntax-2"
// while the auto-prompt is active. A "beta" build names itself by its application path.
std::string BuildUserAgent(const BuildConstants& build, bool auto_prompt_active);

// No retry configuration for 0; else the count for every method with "temporary" throttling.
// gRPC makes at most 5 attempts, so a negative count (no limit) means 5; 1 means none.
std::vector<sdk::retry::RetryOption> RetryOptions(int64_t count);

// The call path's own steps after the SDK's: idempotency key, request ids, the gRPC debug log
// (only with `debug_grpc`), then the user agent, no resolver service configurations and the
// 32 MiB receive limit.
std::vector<sdk::DialOption> CallDialOptions(const std::string& user_agent, bool debug_grpc,
                                             const lib::log::Logger& logger);

// Skip-verify when insecure, then plaintext (the later transport option wins).
std::vector<sdk::EndpointOption> EndpointTransportOptions(const config::ResolvedConfig& cfg);

struct SdkBuildInput {
  sdk::Context ctx;  // the container's; the SDK keeps it
  const config::ResolvedConfig* cfg = nullptr;
  const config::GlobalParams* params = nullptr;
  const RunEnv* env = nullptr;
  lib::log::Logger logger;
  bool debug_grpc = false;
  std::function<lib::errors::Result<CredentialsPtr>(const sdk::Context&)> credentials;
  // Called before each OAuth token exchange when the profile authenticates by OAuth token.
  std::function<void()> oauth_warning;
  // Bound of credential probing, discovery and impersonation; zero: 10 seconds.
  std::chrono::nanoseconds timeout{0};
};

// One build; the failure in the words the user sees.
lib::errors::Result<std::shared_ptr<sdk::Sdk>> BuildSdk(const SdkBuildInput& in);

// The transport of the platform's endpoints and of discovery: the endpoint options, and the
// dial options of the discovery call (the call path's own, then retries when configured).
struct EndpointTransportResult {
  std::vector<sdk::EndpointOption> endpoint_options;
  std::vector<sdk::DialOption> discovery_dial_options;
};
lib::errors::Result<EndpointTransportResult> EndpointTransport(const SdkBuildInput& in);

// The resolver of the discovered endpoints with the overrides applied.
lib::errors::Result<std::shared_ptr<const sdk::EndpointsResolver>> BuildEndpointsResolver(
    const sdk::Context& ctx, const SdkBuildInput& in, const std::string& api_endpoint);

// One List call to the discovery endpoint (no paging); failure "list api endpoints: %w".
lib::errors::Result<tarvon::rozuz::endpoint::ListApiEndpointsResponse> ListEndpoints(
    const sdk::Context& ctx, std::shared_ptr<const sdk::Endpoint> endpoint);

}  // namespace tq::deps
