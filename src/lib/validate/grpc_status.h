// Conversion of RpcStatus to the gRPC library's status, for the SDK's call path.
#pragma once

#include <grpcpp/support/status.h>

#include "lib/validate/violations.h"

namespace tq::lib::validate {

grpc::Status ToGrpcStatus(const RpcStatus& status);

}  // namespace tq::lib::validate
