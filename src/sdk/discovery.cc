#include "sdk/discovery.h"

#include <unordered_map>

#include "sdk/dynamic_endpoints.h"

namespace tq::sdk {

namespace errs = lib::errors;
namespace endpoint = tarvon::rozuz::endpoint;

errs::Result<endpoint::ApiEndpoint> ApiEndpointClient::Get(
    const Context& ctx, const endpoint::GetApiEndpointRequest& request,
    const CallOptions& options) const {
  endpoint::ApiEndpoint response;
  if (auto err = Invoke(*connector_, ctx, "tarvon.rozuz.endpoint.ApiEndpointService.Get", request,
                        &response, options)) {
    return err;
  }
  return response;
}

errs::Result<endpoint::ListApiEndpointsResponse> ApiEndpointClient::List(
    const Context& ctx, const endpoint::ListApiEndpointsRequest& request,
    const CallOptions& options) const {
  endpoint::ListApiEndpointsResponse response;
  if (auto err = Invoke(*connector_, ctx, "tarvon.rozuz.endpoint.ApiEndpointService.List", request,
                        &response, options)) {
    return err;
  }
  return response;
}

errs::Result<PrefixToEndpoint> Discover(const Context& ctx, const ApiEndpointClient& client,
                                        const std::string& discovery_address,
                                        const std::vector<EndpointOption>& options) {
  auto listed = client.List(ctx, endpoint::ListApiEndpointsRequest());
  if (!listed.ok()) return listed.error();
  std::unordered_map<std::string, std::string> address_of;
  for (const auto& e : listed->endpoints()) address_of[e.id()] = e.address();
  PrefixToEndpoint map;
  for (const auto& row : DynamicEndpoints()) {
    auto it = address_of.find(row.endpoint_id);
    if (it == address_of.end()) continue;
    map.Set(row.prefix, std::make_shared<EndpointParams>(it->second, options));
  }
  map.Set(kEndpointPrefix, std::make_shared<EndpointParams>(discovery_address, options));
  return map;
}

}  // namespace tq::sdk
