// The endpoint-discovery service: its client and the routing map made from
// its list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/errors/result.h"
#include "sdk/connector.h"
#include "tarvon/rozuz/endpoint/api_endpoint.pb.h"
#include "tarvon/rozuz/endpoint/api_endpoint_service.pb.h"

namespace tq::sdk {

inline constexpr char kEndpointPrefix[] = "tarvon.rozuz.endpoint";

class ApiEndpointClient {
 public:
  explicit ApiEndpointClient(std::shared_ptr<const Connector> connector)
      : connector_(std::move(connector)) {}

  lib::errors::Result<tarvon::rozuz::endpoint::ApiEndpoint> Get(
      const Context& ctx, const tarvon::rozuz::endpoint::GetApiEndpointRequest& request,
      const CallOptions& options = {}) const;
  lib::errors::Result<tarvon::rozuz::endpoint::ListApiEndpointsResponse> List(
      const Context& ctx, const tarvon::rozuz::endpoint::ListApiEndpointsRequest& request,
      const CallOptions& options = {}) const;

 private:
  std::shared_ptr<const Connector> connector_;
};

// The routing map of the listed endpoints: the first page of List (empty
// request), each row of DynamicEndpoints whose id is listed mapped to that
// address with `options`, and "tarvon.rozuz.endpoint" to
// `discovery_address`. A List failure is returned unchanged.
lib::errors::Result<PrefixToEndpoint> Discover(const Context& ctx, const ApiEndpointClient& client,
                                               const std::string& discovery_address,
                                               const std::vector<EndpointOption>& options = {});

}  // namespace tq::sdk
