// Connectors: from a full method name to the connection that serves it.
#pragma once

#include <google/protobuf/message_lite.h>

#include <memory>
#include <string_view>

#include "lib/errors/result.h"
#include "sdk/conn_pool.h"
#include "sdk/endpoints.h"

namespace tq::sdk {

class Connector {
 public:
  virtual ~Connector() = default;
  // The connection for `method` ("pkg.Service.Method"): EndpointNotFoundError
  // when no prefix routes it, or the pool's error.
  virtual lib::errors::Result<std::shared_ptr<Connection>> GetConnection(
      const Context& ctx, std::string_view method) const = 0;
};

// Resolves the endpoint and takes its connection from the pool.
class ConnectorImpl final : public Connector {
 public:
  ConnectorImpl(std::shared_ptr<const EndpointsResolver> resolver, std::shared_ptr<ConnPool> pool)
      : resolver_(std::move(resolver)), pool_(std::move(pool)) {}
  lib::errors::Result<std::shared_ptr<Connection>> GetConnection(
      const Context& ctx, std::string_view method) const override;

 private:
  std::shared_ptr<const EndpointsResolver> resolver_;
  std::shared_ptr<ConnPool> pool_;
};

// Resolves the endpoint and makes a new connection for every call, outside
// any pool, with only the endpoint's own dial options (so none of the SDK's
// middleware). Serves discovery and the token exchange.
class SingleConnector final : public Connector {
 public:
  explicit SingleConnector(std::shared_ptr<const EndpointsResolver> resolver)
      : resolver_(std::move(resolver)) {}
  lib::errors::Result<std::shared_ptr<Connection>> GetConnection(
      const Context& ctx, std::string_view method) const override;

 private:
  std::shared_ptr<const EndpointsResolver> resolver_;
};

// The call path of every typed client and of the generic runner: the
// connection of `method` ("pkg.Service.Method"), then a unary call of it
// through the connection's middleware. A connector error is returned
// unchanged and nothing is sent.
lib::errors::Error Invoke(const Connector& connector, const Context& ctx, std::string_view method,
                          const google::protobuf::MessageLite& request,
                          google::protobuf::MessageLite* response, const CallOptions& options = {});

// The same for a stream of any kind.
lib::errors::Result<std::unique_ptr<ClientStream>> OpenStream(const Connector& connector,
                                                              const Context& ctx,
                                                              std::string_view method);

}  // namespace tq::sdk
