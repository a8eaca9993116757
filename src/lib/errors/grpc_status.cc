#include "lib/errors/grpc_status.h"

#include "lib/errors/status_error.h"

namespace tq::lib::errors {

grpc::Status ToGrpcStatus(const StatusInfo& status) {
  if (status.code == StatusCode::kOk) return grpc::Status::OK;
  return grpc::Status(static_cast<grpc::StatusCode>(status.code), status.message, status.details);
}

StatusInfo FromGrpcStatus(const grpc::Status& status) {
  return StatusInfo{static_cast<StatusCode>(status.error_code()), status.error_message(),
                    status.error_details()};
}

Error ErrorFromGrpcStatus(const grpc::Status& status) {
  return NewStatusError(FromGrpcStatus(status));
}

grpc::Status GrpcStatusFromError(const Error& err) {
  return ToGrpcStatus(StatusFromError(err).first);
}

}  // namespace tq::lib::errors
