// How a generated command sends one request: by the method's full name through the SDK's one
// call path, with a request and a response of the schema's pool. Front ends that call a
// command's method themselves (the agent's reads) go through here as well.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>

#include "lib/errors/result.h"
#include "sdk/connector.h"
#include "sdk/context.h"

namespace tq::commands::generated {

// Where a call failed: getting the method's connection, or the call itself.
enum class CallStage { kConnect, kCall };

// The response of one unary call, or the failure unchanged with its stage in `failed_at`.
lib::errors::Result<std::unique_ptr<google::protobuf::Message>> CallMethod(
    const sdk::Connector& connector, const sdk::Context& ctx,
    const google::protobuf::MethodDescriptor* method, const google::protobuf::Message& request,
    CallStage* failed_at = nullptr);

}  // namespace tq::commands::generated
