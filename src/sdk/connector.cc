#include "sdk/connector.h"

namespace tq::sdk {

namespace errs = lib::errors;

errs::Result<std::shared_ptr<Connection>> ConnectorImpl::GetConnection(
    const Context& ctx, std::string_view method) const {
  auto endpoint = resolver_->Resolve(ctx, method);
  if (!endpoint.ok()) return endpoint.error();
  return pool_->GetConn(ctx, *endpoint);
}

errs::Result<std::shared_ptr<Connection>> SingleConnector::GetConnection(
    const Context& ctx, std::string_view method) const {
  auto endpoint = resolver_->Resolve(ctx, method);
  if (!endpoint.ok()) return endpoint.error();
  return Connection::Dial((*endpoint)->addr, ApplyDialOptions((*endpoint)->dial_options));
}

errs::Error Invoke(const Connector& connector, const Context& ctx, std::string_view method,
                   const google::protobuf::MessageLite& request,
                   google::protobuf::MessageLite* response, const CallOptions& options) {
  auto conn = connector.GetConnection(ctx, method);
  if (!conn.ok()) return conn.error();
  return (*conn)->Unary(ctx, MethodPath(method), request, response, options);
}

errs::Result<std::unique_ptr<ClientStream>> OpenStream(const Connector& connector,
                                                       const Context& ctx,
                                                       std::string_view method) {
  auto conn = connector.GetConnection(ctx, method);
  if (!conn.ok()) return conn.error();
  return (*conn)->OpenStream(ctx, MethodPath(method));
}

}  // namespace tq::sdk
