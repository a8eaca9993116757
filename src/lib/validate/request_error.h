// Request validation as the call path uses it: the broken rules of a request
// as the error the call fails with before anything is sent.
#pragma once

#include <google/protobuf/message_lite.h>

#include <optional>

#include "lib/errors/errors.h"
#include "lib/validate/violations.h"

namespace tq::lib::validate {

// A status error of `status` (its details kept, so the BadRequest field
// violations reach the error layout); none for none.
errors::Error StatusErrorOf(const std::optional<RpcStatus>& status);

// The InvalidArgument error "Validation error:\n<path>: <message>..." of the
// request's broken rules, or none when every rule holds. Callers wrap it as
// "validate request: %w".
errors::Error ValidateRequestError(const google::protobuf::MessageLite& request);

}  // namespace tq::lib::validate
