#include "sdk/sdk.h"

#include "sdk/discovery.h"
#include "sdk/grpc_runtime.h"

namespace tq::sdk {

namespace errs = lib::errors;

namespace {

class NoCreds final : public SdkCredentials {
 public:
  bool IsNone() const override { return true; }
  errs::Result<Authorizer> MakeAuthorizer(const Context&,
                                          std::shared_ptr<const EndpointsResolver>) override {
    return Authorizer();
  }
};

errs::Result<std::shared_ptr<const EndpointsResolver>> BuildByDiscovery(const Context& ctx,
                                                                        const Options& options) {
  // Discovery always speaks TLS, whatever the SDK-wide transport is.
  auto endpoint = EndpointParams(options.discovery_endpoint).Build();
  auto connector =
      std::make_shared<SingleConnector>(std::make_shared<SingleEndpointResolver>(endpoint));
  ApiEndpointClient client(connector);
  auto map = Discover(ctx, client, options.discovery_endpoint);
  if (!map.ok()) return errs::Errorf("failed to list endpoints: %w", map.error());
  return std::shared_ptr<const EndpointsResolver>(
      std::make_shared<PrefixEndpointsResolver>(std::move(*map)));
}

}  // namespace

std::shared_ptr<SdkCredentials> NoCredentials() { return std::make_shared<NoCreds>(); }

std::string DefaultUserAgent() { return "tq-sdk/unknown"; }

Option WithCredentials(std::shared_ptr<SdkCredentials> credentials) {
  return [credentials](Options* o) { o->credentials = credentials; };
}
Option WithEndpointsResolver(std::shared_ptr<const EndpointsResolver> resolver) {
  return [resolver](Options* o) { o->endpoints_resolver = resolver; };
}
Option WithDiscoveryEndpoint(std::string address) {
  return [address](Options* o) { o->discovery_endpoint = address; };
}
Option WithPlaintext() {
  return [](Options* o) { o->plaintext = true; };
}
Option WithTls(grpc::SslCredentialsOptions tls) {
  return [tls](Options* o) { o->tls = tls; };
}
Option WithRetryOptions(std::vector<retry::RetryOption> options) {
  return [options](Options* o) { o->retry_options = options; };
}
Option WithDefaultRetryOptions() {
  return [](Options* o) { o->default_retry_options = true; };
}
Option WithCustomDialOptions(std::vector<DialOption> options) {
  return [options](Options* o) { o->custom_dial_options = options; };
}
Option WithKeepaliveParams(std::optional<Keepalive> keepalive) {
  return [keepalive](Options* o) { o->keepalive = keepalive; };
}

errs::Result<std::vector<DialOption>> SdkDialOptions(const Options& options,
                                                     const Authorizer& authorize) {
  InitGrpcRuntime();
  std::vector<DialOption> dial;
  dial.push_back(WithUserAgent(DefaultUserAgent()));
  if (options.keepalive) dial.push_back(WithKeepalive(*options.keepalive));
  if (authorize) dial.push_back(WithMiddleware(AuthorizerMiddleware(authorize)));
  if (options.plaintext) {
    dial.push_back(WithTransportCredentials(grpc::InsecureChannelCredentials()));
  } else {
    dial.push_back(WithTransportCredentials(
        grpc::SslCredentials(options.tls.value_or(grpc::SslCredentialsOptions()))));
  }
  if (options.default_retry_options) dial.push_back(retry::DefaultRetryDialOption());
  if (!options.retry_options.empty()) {
    auto retry = retry::RetryDialOption(options.retry_options);
    if (!retry.ok()) return errs::Errorf("failed to apply retry options: %w", retry.error());
    dial.push_back(*retry);
  }
  for (const auto& o : options.custom_dial_options) dial.push_back(o);
  return dial;
}

errs::Result<std::shared_ptr<Sdk>> Sdk::Build(const Context& ctx,
                                              const std::vector<Option>& option_list) {
  Options options;
  for (const auto& option : option_list) option(&options);
  if (!options.credentials) return errs::New("credentials must be provided");

  std::shared_ptr<const EndpointsResolver> resolver = options.endpoints_resolver;
  if (!resolver) {
    auto built = BuildByDiscovery(ctx, options);
    if (!built.ok()) return errs::Errorf("failed to get endpointsResolver: %w", built.error());
    resolver = *built;
  }

  Authorizer authorize;
  if (!options.credentials->IsNone()) {
    auto made = options.credentials->MakeAuthorizer(ctx, resolver);
    if (!made.ok()) return errs::Errorf("failed to create authenticator: %w", made.error());
    authorize = *made;
  }

  auto dial = SdkDialOptions(options, authorize);
  if (!dial.ok()) return dial.error();
  return std::make_shared<Sdk>(ctx, std::make_shared<ConnPool>(std::move(*dial)), resolver);
}

Sdk::Sdk(Context ctx, std::shared_ptr<ConnPool> pool,
         std::shared_ptr<const EndpointsResolver> resolver)
    : ctx_(std::move(ctx)),
      pool_(std::move(pool)),
      resolver_(std::move(resolver)),
      connector_(resolver_, pool_) {}

errs::Result<std::shared_ptr<Connection>> Sdk::GetConnection(const Context& ctx,
                                                             std::string_view method) const {
  return connector_.GetConnection(ctx, method);
}

errs::Result<std::shared_ptr<const Endpoint>> Sdk::GetEndpoint(std::string_view method) const {
  return resolver_->Resolve(ctx_, method);
}

errs::Error Sdk::Shutdown() { return pool_->Shutdown(); }

std::shared_ptr<Sdk> Sdk::WithEndpoints(
    std::shared_ptr<const PrefixEndpointsResolver> resolver) const {
  return WithEnpointsResolver(std::move(resolver));
}

std::shared_ptr<Sdk> Sdk::WithEnpointsResolver(
    std::shared_ptr<const EndpointsResolver> resolver) const {
  return std::make_shared<Sdk>(ctx_, pool_, std::move(resolver));
}

std::shared_ptr<Sdk> Sdk::WithEndpoint(std::string prefix, EndpointParams params) const {
  PrefixToEndpoint one;
  one.Set(std::move(prefix), std::make_shared<EndpointParams>(std::move(params)));
  PrefixToEndpoint map = one;
  if (auto prefix_resolver = dynamic_cast<const PrefixEndpointsResolver*>(resolver_.get())) {
    map = prefix_resolver->prefix_to_endpoint().Merge(one);
  }
  return WithEnpointsResolver(std::make_shared<PrefixEndpointsResolver>(std::move(map)));
}

}  // namespace tq::sdk
