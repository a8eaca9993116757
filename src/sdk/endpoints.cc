#include "sdk/endpoints.h"

#include <grpcpp/security/tls_credentials_options.h>

#include "lib/errors/sdk_errors.h"
#include "sdk/grpc_runtime.h"

namespace tq::sdk {

namespace errs = lib::errors;

namespace {

// The routing rule: the whole name, then each head cut at its last '.'.
template <class Map>
auto LongestPrefix(const Map& map, std::string_view name) -> decltype(map.end()) {
  while (true) {
    auto it = map.find(name);
    if (it != map.end()) return it;
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return map.end();
    name = name.substr(0, dot);
  }
}

}  // namespace

EndpointOption PlaintextOption() {
  InitGrpcRuntime();
  return {WithTransportCredentials(grpc::InsecureChannelCredentials()), true};
}

EndpointOption SkipTLSVerifyOption() {
  InitGrpcRuntime();
  grpc::experimental::TlsChannelCredentialsOptions options;
  options.set_verify_server_certs(false);
  options.set_check_call_host(false);
  options.set_certificate_verifier(std::make_shared<grpc::experimental::NoOpCertificateVerifier>());
  return {WithTransportCredentials(grpc::experimental::TlsCredentials(options)), true};
}

EndpointOption DialEndpointOption(DialOption option) { return {std::move(option), false}; }

EndpointParams& EndpointParams::Append(std::vector<EndpointOption> options) {
  for (auto& o : options) options_.push_back(std::move(o));
  return *this;
}

std::shared_ptr<const Endpoint> EndpointParams::Build() const {
  auto endpoint = std::make_shared<Endpoint>();
  endpoint->addr = addr_;
  DialOption credential;
  std::vector<DialOption> rest;
  for (const auto& option : options_) {
    if (option.is_transport_credential) {
      credential = option.dial_option;
    } else {
      rest.push_back(option.dial_option);
    }
  }
  if (!credential) {
    InitGrpcRuntime();
    credential = WithTransportCredentials(grpc::SslCredentials(grpc::SslCredentialsOptions()));
  }
  endpoint->dial_options.push_back(std::move(credential));
  for (auto& o : rest) endpoint->dial_options.push_back(std::move(o));
  return endpoint;
}

std::shared_ptr<EndpointParams> PrefixToEndpoint::Get(std::string_view name) const {
  auto it = LongestPrefix(entries_, name);
  return it == entries_.end() ? nullptr : it->second;
}

PrefixToEndpoint PrefixToEndpoint::Merge(const PrefixToEndpoint& overrides) const {
  Map merged;
  for (const auto& [prefix, params] : entries_) {
    if (LongestPrefix(overrides.entries_, prefix) == overrides.entries_.end()) {
      merged.emplace(prefix, params);
    }
  }
  for (const auto& [prefix, params] : overrides.entries_) merged[prefix] = params;
  return PrefixToEndpoint(std::move(merged));
}

PrefixEndpointsResolver::PrefixEndpointsResolver(PrefixToEndpoint base) : base_(std::move(base)) {
  for (const auto& [prefix, params] : base_.entries()) built_.emplace(prefix, params->Build());
}

errs::Result<std::shared_ptr<const Endpoint>> PrefixEndpointsResolver::Resolve(
    const Context&, std::string_view method) const {
  {
    std::shared_lock<std::shared_mutex> lock(mu_);
    auto it = cache_.find(std::string(method));
    if (it != cache_.end()) return it->second;
  }
  auto it = LongestPrefix(built_, method);
  if (it == built_.end()) {
    return errs::Make<errs::EndpointNotFoundError>(std::string(method));
  }
  std::unique_lock<std::shared_mutex> lock(mu_);
  cache_.emplace(std::string(method), it->second);
  return it->second;
}

}  // namespace tq::sdk
