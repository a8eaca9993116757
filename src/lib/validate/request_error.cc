#include "lib/validate/request_error.h"

#include "lib/errors/status_error.h"
#include "lib/validate/validator.h"

namespace tq::lib::validate {

errors::Error StatusErrorOf(const std::optional<RpcStatus>& status) {
  if (!status) return {};
  return errors::NewStatusError(errors::StatusInfo{static_cast<errors::StatusCode>(status->code),
                                                   status->message, status->details});
}

errors::Error ValidateRequestError(const google::protobuf::MessageLite& request) {
  return StatusErrorOf(ValidateRequest(request).ValidationError());
}

}  // namespace tq::lib::validate
