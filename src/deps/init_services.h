// What the `init` wizard needs of the run's container: the endpoint transport, the discovery
// call, and an SDK for a profile it has just written.
#pragma once

#include <memory>
#include <string>

#include "deps/sdk_build.h"
#include "framework/dependencies.h"
#include "lib/errors/result.h"
#include "sdk/context.h"
#include "sdk/sdk.h"

namespace tq::deps {

// The wizard's needs as an interface the program's container implements beside the framework's
// one, so that nothing casts to the container itself.
class InitSource {
 public:
  virtual ~InitSource() = default;
  virtual lib::errors::Result<EndpointTransportResult> EndpointTransport() const = 0;
  virtual lib::errors::Result<tarvon::rozuz::endpoint::ListApiEndpointsResponse> ListEndpoints(
      const sdk::Context& ctx, std::shared_ptr<const sdk::Endpoint> endpoint) const = 0;
  virtual lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDKForProfile(const std::string& name) = 0;
};

class InitServices {
 public:
  explicit InitServices(InitSource* source) : source_(source) {}

  lib::errors::Result<EndpointTransportResult> EndpointTransport() const {
    return source_->EndpointTransport();
  }
  lib::errors::Result<tarvon::rozuz::endpoint::ListApiEndpointsResponse> ListEndpoints(
      const sdk::Context& ctx, std::shared_ptr<const sdk::Endpoint> endpoint) const {
    return source_->ListEndpoints(ctx, std::move(endpoint));
  }
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDKForProfile(const std::string& name) const {
    return source_->SDKForProfile(name);
  }

 private:
  InitSource* source_;
};

// The services of a container that offers them (the program's own); any other container (or
// none) gives "public init requires public dependencies, got %T", which `init` reports only when
// it runs.
lib::errors::Result<InitServices> NewInitServices(framework::Dependencies* deps);

}  // namespace tq::deps
