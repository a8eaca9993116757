// Helpers that command runners embed beside their request: flag completion,
// the request validation they offer (and never call during a run), and a
// binder for runners without flags of their own.
#pragma once

#include <google/protobuf/message_lite.h>

#include "cli/command.h"
#include "cli/flag_set.h"
#include "framework/command.h"
#include "framework/dependencies.h"
#include "lib/errors/result.h"
#include "reqbuild/requestfile/loader.h"

namespace tq::commands::kit {

class Completion {
 public:
  // Marks --request-file of `cmd` for file-name completion through the
  // loader; a failure reads "registering flag completion: %w". The request
  // and the dependencies are not used.
  lib::errors::Error RegisterCommandFlags(reqbuild::requestfile::RequestLoader& loader,
                                          const reqbuild::requestfile::Request* request, cli::Command& cmd,
                                          framework::Dependencies* deps) const;
  // Register nothing.
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) const {
    (void)cmd;
    (void)deps;
    return nullptr;
  }
  void RegisterRequestFlagsCompletion(const reqbuild::requestfile::Request* request, cli::Command& cmd,
                                      framework::Dependencies* deps) const {
    (void)request;
    (void)cmd;
    (void)deps;
  }
};

class RequestValidator {
 public:
  // None when the request's type has no validation rules or breaks none;
  // else "validate request: %w" around the InvalidArgument error
  // "Validation error:\n<path>: <description>..." with BadRequest details.
  lib::errors::Error ValidateRequest(const google::protobuf::MessageLite& request) const;
};

// For runners that bind no flags.
class Binder {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) const {
    (void)fs;
    (void)deps;
    return framework::FlagsLoad();
  }
};

}  // namespace tq::commands::kit
