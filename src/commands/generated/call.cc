#include "commands/generated/call.h"

#include "schema/pool.h"
#include "sdk/call.h"
#include "sdk/connection.h"

namespace tq::commands::generated {

lib::errors::Result<std::unique_ptr<google::protobuf::Message>> CallMethod(
    const sdk::Connector& connector, const sdk::Context& ctx,
    const google::protobuf::MethodDescriptor* method, const google::protobuf::Message& request,
    CallStage* failed_at) {
  const std::string full_name = method->full_name();
  auto conn = connector.GetConnection(ctx, full_name);
  if (!conn.ok()) {
    if (failed_at != nullptr) *failed_at = CallStage::kConnect;
    return conn.error();
  }
  std::unique_ptr<google::protobuf::Message> response =
      schema::NewMessage(method->output_type()->full_name());
  if (lib::errors::Error err =
          (*conn)->Unary(ctx, sdk::MethodPath(full_name), request, response.get())) {
    if (failed_at != nullptr) *failed_at = CallStage::kCall;
    return err;
  }
  return response;
}

}  // namespace tq::commands::generated
