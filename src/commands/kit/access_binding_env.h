// What access-binding flags take from the run: the SDK for name, login and
// agent resolution, the profile's folder and cloud, and the streams of the
// confirmation.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "framework/dependencies.h"
#include "lib/errors/result.h"
#include "sdk/connector.h"
#include "sdk/context.h"

namespace tq::commands::kit {

class RunEnv {
 public:
  virtual ~RunEnv() = default;
  // The run's SDK; its build error unchanged.
  virtual lib::errors::Result<std::shared_ptr<const sdk::Connector>> SDK() = 0;
  // The context calls are made with.
  virtual sdk::Context CallContext() = 0;
  // The active profile's folder and cloud ids ("" when none).
  virtual std::string FolderID() = 0;
  virtual std::string CloudID() = 0;
  virtual bool Interactive() = 0;
  virtual std::istream& Stdin() = 0;
  virtual std::ostream& Stderr() = 0;
};

// The environment of a run's seam; for containers without one the SDK is missing ("no SDK in this run") and standard input is
// empty.
std::unique_ptr<RunEnv> RunEnvOf(framework::Dependencies* deps);

}  // namespace tq::commands::kit
