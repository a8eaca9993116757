// The SDK object: routing, the connection pool and the call path of every
// call the program makes to the platform.
#pragma once

#include <grpcpp/security/credentials.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/errors/result.h"
#include "sdk/conn_pool.h"
#include "sdk/connector.h"
#include "sdk/endpoints.h"
#include "sdk/retry.h"

namespace tq::sdk {

// The credentials as the SDK needs them. The credentials package implements
// it (key, metadata service, sidecar, none).
class SdkCredentials {
 public:
  virtual ~SdkCredentials() = default;
  // Credentials that authorize nothing: no IAM step is installed.
  virtual bool IsNone() const { return false; }
  // The IAM-token step of every pooled call, made once at build time;
  // `resolver` routes the token exchange. Failures end Build with
  // "failed to create authenticator: %w".
  virtual lib::errors::Result<Authorizer> MakeAuthorizer(
      const Context& ctx, std::shared_ptr<const EndpointsResolver> resolver) = 0;
};

// Credentials that authorize nothing.
std::shared_ptr<SdkCredentials> NoCredentials();

inline constexpr char kDefaultDiscoveryEndpoint[] = "api.rozuz.tarvon.example:443";
// The SDK's own user agent ("<product>/<version>").
std::string DefaultUserAgent();

struct Options {
  std::shared_ptr<SdkCredentials> credentials;  // required
  // Absent: built by discovery at DiscoveryEndpoint.
  std::shared_ptr<const EndpointsResolver> endpoints_resolver;
  std::string discovery_endpoint = kDefaultDiscoveryEndpoint;
  // TLS settings of the SDK-wide transport credential (system roots when absent).
  std::optional<grpc::SslCredentialsOptions> tls;
  bool plaintext = false;
  std::vector<DialOption> custom_dial_options;    // appended last
  std::vector<retry::RetryOption> retry_options;  // non-empty: a retry configuration
  bool default_retry_options = false;
  std::optional<Keepalive> keepalive = Keepalive{};
};

using Option = std::function<void(Options*)>;

Option WithCredentials(std::shared_ptr<SdkCredentials> credentials);
Option WithEndpointsResolver(std::shared_ptr<const EndpointsResolver> resolver);
Option WithDiscoveryEndpoint(std::string address);
Option WithPlaintext();
Option WithTls(grpc::SslCredentialsOptions tls);
Option WithRetryOptions(std::vector<retry::RetryOption> options);
Option WithDefaultRetryOptions();
// Replaces the list an earlier call gave.
Option WithCustomDialOptions(std::vector<DialOption> options);
Option WithKeepaliveParams(std::optional<Keepalive> keepalive);

class Sdk final : public Connector {
 public:
  // Builds the SDK: resolver (by discovery when none is given), the IAM step,
  // the SDK-wide dial options and the pool. Errors: "credentials must be
  // provided", "failed to get endpointsResolver: %w", "failed to create
  // authenticator: %w", "failed to apply retry options: %w".
  static lib::errors::Result<std::shared_ptr<Sdk>> Build(const Context& ctx,
                                                         const std::vector<Option>& options);

  lib::errors::Result<std::shared_ptr<Connection>> GetConnection(
      const Context& ctx, std::string_view method) const override;

  // The endpoint of `method`, or EndpointNotFoundError.
  lib::errors::Result<std::shared_ptr<const Endpoint>> GetEndpoint(std::string_view method) const;

  // Closes every pooled connection of this SDK and of every SDK derived from
  // it; later calls fail with "client connection context closed".
  lib::errors::Error Shutdown();

  // New SDKs sharing the pool: another resolver, or this one's map with
  // `params` at `prefix` (replacing every entry at or below it).
  std::shared_ptr<Sdk> WithEndpoints(std::shared_ptr<const PrefixEndpointsResolver> resolver) const;
  std::shared_ptr<Sdk> WithEnpointsResolver(
      std::shared_ptr<const EndpointsResolver> resolver) const;
  std::shared_ptr<Sdk> WithEndpoint(std::string prefix, EndpointParams params) const;

  const std::shared_ptr<const EndpointsResolver>& resolver() const { return resolver_; }

  Sdk(Context ctx, std::shared_ptr<ConnPool> pool,
      std::shared_ptr<const EndpointsResolver> resolver);

 private:
  Context ctx_;
  std::shared_ptr<ConnPool> pool_;
  std::shared_ptr<const EndpointsResolver> resolver_;
  ConnectorImpl connector_;
};

// The SDK-wide dial options of `options` with the IAM step `authorize`
// (none when empty), in the order: user agent, keep-alive, IAM step,
// transport credential, retry configuration, custom options.
lib::errors::Result<std::vector<DialOption>> SdkDialOptions(const Options& options,
                                                            const Authorizer& authorize);

}  // namespace tq::sdk
