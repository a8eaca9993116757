// The run as a hand-written command sees it: Run gathers the seam to the run (RunServices, in
// framework/run_services.h), the framework's container and the run's context into what a runner
// works with.
#pragma once

#include <google/protobuf/message.h>

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/v2_spec.h"
#include "framework/context.h"
#include "framework/dependencies.h"
#include "framework/run_services.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"
#include "sdk/context.h"
#include "sdk/sdk.h"

namespace tq::commands::kit {

// The seam itself lives in the framework (framework/run_services.h), where the container's layer
// may include it; commands name it through the kit.
using framework::RunServices;
using framework::ServicesOf;

// One run of a hand-written runner: the framework's context and container, the seam, and a call
// context that is cancelled when the run's context ends.
class Run {
 public:
  // Stops the process when `deps` offers no seam (a wiring error).
  Run(const framework::Context& ctx, framework::Dependencies* deps);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  const framework::Context& ctx() const { return ctx_; }
  framework::Dependencies* deps() const { return deps_; }
  RunServices& services() const { return *services_; }
  // The context of calls; ends with ctx().
  const sdk::Context& call_ctx() const { return call_ctx_; }

  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() const { return services_->SDK(); }
  const config::V2Profile& Profile() const { return services_->Profile(); }
  const std::string& FolderID() const { return Profile().folder_id; }
  const std::string& CloudID() const { return Profile().rozuz_id; }
  std::ostream& Stdout() const { return deps_->Stdout(); }
  std::ostream& Stderr() const { return deps_->Stderr(); }
  // The run's standard input; an empty stream when it has none.
  std::istream& Stdin() const;
  const std::string& HomeDir() const { return services_->HomeDir(); }
  void LogInfo(std::string_view message) const { services_->LogInfo(message); }

  // Fills each empty string field with the run's id of its kind ("folder_id", "rozuz_id",
  // "organization_id"), as Propagate does for requests.
  void PropagateFields(const std::vector<std::pair<std::string, std::string*>>& fields) const;

 private:
  framework::Context ctx_;
  framework::Dependencies* deps_;
  RunServices* services_;
  sdk::Context call_ctx_;
  std::function<void()> cancel_;
  std::unique_ptr<framework::Context::Registration> link_;
};

}  // namespace tq::commands::kit
