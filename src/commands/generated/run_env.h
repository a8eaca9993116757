// What a generated runner needs of the run beyond the framework's container: the SDK, the
// call context, the scope fill-in, the active folder and standard input. The program's
// container answers through an adapter over its seam (kit::RunServices); tests hand in a
// container that implements RunEnv.
#pragma once

#include <google/protobuf/message.h>

#include <istream>
#include <memory>
#include <string>

#include "framework/dependencies.h"
#include "lib/errors/result.h"
#include "sdk/context.h"
#include "sdk/sdk.h"

namespace tq::commands::generated {

class RunEnv {
 public:
  virtual ~RunEnv() = default;
  // The run's SDK; its build error unchanged.
  virtual lib::errors::Result<std::shared_ptr<const sdk::Connector>> SDK() = 0;
  virtual sdk::Context CallContext() = 0;
  // Fills the request's empty folder_id, rozuz_id and organization_id from the profile.
  virtual void Propagate(const sdk::Context& ctx, google::protobuf::Message* request) = 0;
  // The active profile's folder id; "" when none.
  virtual std::string FolderID() = 0;
  // Standard input of the run; may be null.
  virtual std::istream* Stdin() = 0;
};

// `deps` itself when it implements RunEnv, else an adapter over the program's per-run
// container; null for any other container.
std::shared_ptr<RunEnv> RunEnvOf(framework::Dependencies* deps);

}  // namespace tq::commands::generated
