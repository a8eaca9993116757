// What the `init` wizard needs of the run's container: the endpoint transport, the discovery
// call, and an SDK for a profile it has just written.
#pragma once

#include <memory>
#include <string>

#include "deps/public_dependencies.h"
#include "framework/dependencies.h"
#include "lib/errors/result.h"

namespace tq::deps {

class InitServices {
 public:
  explicit InitServices(PublicDependencies* deps) : deps_(deps) {}

  lib::errors::Result<EndpointTransportResult> EndpointTransport() const {
    return deps_->EndpointTransport();
  }
  lib::errors::Result<tarvon::rozuz::endpoint::ListApiEndpointsResponse> ListEndpoints(
      const sdk::Context& ctx, std::shared_ptr<const sdk::Endpoint> endpoint) const {
    return deps_->ListEndpoints(ctx, std::move(endpoint));
  }
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDKForProfile(const std::string& name) const {
    return deps_->SDKForProfile(name);
  }

 private:
  PublicDependencies* deps_;
};

// The services over the program's own container; any other container (or none) gives "public
// init requires public dependencies, got %T", which `init` reports only when it runs.
lib::errors::Result<InitServices> NewInitServices(framework::Dependencies* deps);

}  // namespace tq::deps
