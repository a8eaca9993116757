// The gRPC status carried by errors, independent of the gRPC library (the
// converter to grpc::Status lives in grpc_status.h).
#pragma once

#include <string>
#include <string_view>

namespace tq::lib::errors {

// Status codes of gRPC; values outside the list are allowed and kept.
enum class StatusCode : int {
  kOk = 0,
  kCanceled = 1,
  kUnknown = 2,
  kInvalidArgument = 3,
  kDeadlineExceeded = 4,
  kNotFound = 5,
  kAlreadyExists = 6,
  kPermissionDenied = 7,
  kResourceExhausted = 8,
  kFailedPrecondition = 9,
  kAborted = 10,
  kOutOfRange = 11,
  kUnimplemented = 12,
  kInternal = 13,
  kUnavailable = 14,
  kDataLoss = 15,
  kUnauthenticated = 16,
};

// Go's spelling of a code: "OK", "NotFound", "InvalidArgument", ...;
// a code outside the list reads "Code(17)".
std::string CodeName(StatusCode code);

// A gRPC status: code, message and the details as the wire carries them
// (the serialized google.rpc.Status, as grpc::Status::error_details() holds it;
// empty when there are none).
struct StatusInfo {
  StatusCode code = StatusCode::kOk;
  std::string message;
  std::string details;

  friend bool operator==(const StatusInfo&, const StatusInfo&) = default;
};

// The text of a status error: "rpc error: code = NotFound desc = no such disk".
std::string StatusText(const StatusInfo& status);

}  // namespace tq::lib::errors
