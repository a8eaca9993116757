#include "commands/kit/completion.h"

#include "lib/validate/request_error.h"

namespace tq::commands::kit {

namespace errors = lib::errors;

errors::Error Completion::RegisterCommandFlags(reqbuild::requestfile::RequestLoader& loader,
                                               const reqbuild::requestfile::Request* request,
                                               cli::Command& cmd,
                                               framework::Dependencies* deps) const {
  (void)loader;
  (void)request;
  (void)deps;
  if (errors::Error err = reqbuild::requestfile::RegisterFlagCompletion(&cmd)) {
    return errors::Errorf("registering flag completion: %w", err);
  }
  return nullptr;
}

errors::Error RequestValidator::ValidateRequest(
    const google::protobuf::MessageLite& request) const {
  if (errors::Error err = lib::validate::ValidateRequestError(request)) {
    return errors::Errorf("validate request: %w", err);
  }
  return nullptr;
}

}  // namespace tq::commands::kit
