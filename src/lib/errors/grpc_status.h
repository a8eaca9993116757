// Conversions between the error model's status and grpc::Status
// (library tq_lib_errors_grpc; the rest of lib/errors does not need gRPC).
#pragma once

#include <grpcpp/support/status.h>

#include "lib/errors/errors.h"
#include "lib/errors/status.h"

namespace tq::lib::errors {

grpc::Status ToGrpcStatus(const StatusInfo& status);
StatusInfo FromGrpcStatus(const grpc::Status& status);

// The error of a finished call: none for OK, else a StatusError.
Error ErrorFromGrpcStatus(const grpc::Status& status);

// The status gRPC would send for `err` (StatusFromError); OK for no error.
grpc::Status GrpcStatusFromError(const Error& err);

}  // namespace tq::lib::errors
