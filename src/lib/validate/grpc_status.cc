#include "lib/validate/grpc_status.h"

namespace tq::lib::validate {

grpc::Status ToGrpcStatus(const RpcStatus& status) {
  return grpc::Status(static_cast<grpc::StatusCode>(status.code), status.message, status.details);
}

}  // namespace tq::lib::validate
