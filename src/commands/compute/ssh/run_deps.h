// What the SSH and serial-console commands ask of the run: the SDK and the call context, the
// scope ids of the active profile, the home folder, the standard streams and the logger. The
// run's container provides it (FromFramework); tests give their own.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "framework/dependencies.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"
#include "sdk/connector.h"
#include "sdk/context.h"

namespace tq::commands::compute::ssh {

class RunDeps {
 public:
  virtual ~RunDeps() = default;

  // The SDK, built on first use; its build error unchanged.
  virtual lib::errors::Result<std::shared_ptr<const sdk::Connector>> SDK() = 0;
  // The context of calls (the run's call metadata).
  virtual sdk::Context CallContext() = 0;
  // Fills each empty field with the active profile's id of its kind: "folder_id", "rozuz_id" or
  // "organization_id" (the first two asked of the metadata service when the profile has none).
  virtual void Propagate(const std::vector<std::pair<std::string, std::string*>>& fields) = 0;
  // The user's home folder; empty when unknown.
  virtual std::string HomeDir() = 0;
  virtual std::ostream& Stdout() = 0;
  virtual std::ostream& Stderr() = 0;
  // The descriptor a child process reads as its standard input.
  virtual int StdinFd() = 0;
  virtual lib::log::Logger Logger() = 0;
  // The framework's container, for the operation waiter.
  virtual framework::Dependencies* Framework() = 0;
};

// Over the run's container. Null when `deps` is not the container of a real run.
std::unique_ptr<RunDeps> FromFramework(framework::Dependencies* deps);

using RunDepsFactory = std::function<std::unique_ptr<RunDeps>(framework::Dependencies*)>;

}  // namespace tq::commands::compute::ssh
