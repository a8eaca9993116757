// What the hand-written commands ask of the run beyond the framework's container: the SDK, the
// active profile, the call context and the home folder. The program's container answers through
// an adapter; tests hand in a container that implements RunServices itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "config/v2_spec.h"
#include "framework/context.h"
#include "framework/dependencies.h"
#include "lib/errors/result.h"
#include "sdk/context.h"
#include "sdk/sdk.h"

namespace tq::commands::common {

class RunServices {
 public:
  virtual ~RunServices() = default;
  // The SDK, built on first use; a failed build comes back unchanged on every call.
  virtual lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() = 0;
  // The active profile; an empty profile when the run has none.
  virtual const config::V2Profile& ActiveProfile() = 0;
  // The context every call of the run starts from (it carries the run's call metadata).
  virtual sdk::Context CallContext() = 0;
  // The user's home folder; empty when unknown.
  virtual std::string HomeDir() = 0;
  // An information line of the run's structured log.
  virtual void LogInfo(std::string_view message) = 0;
};

// The services of `deps`: `deps` itself when it implements RunServices, else an adapter over the
// program's per-run container; null for any other container.
std::shared_ptr<RunServices> ServicesOf(framework::Dependencies* deps);

// One run of a hand-written runner: the framework's context and container, their services, and
// a call context that is cancelled when the run's context ends.
class Run {
 public:
  // Stops the process when `deps` offers no RunServices (a wiring error).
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
  const config::V2Profile& Profile() const { return services_->ActiveProfile(); }
  const std::string& FolderID() const { return Profile().folder_id; }

 private:
  framework::Context ctx_;
  framework::Dependencies* deps_;
  std::shared_ptr<RunServices> services_;
  sdk::Context call_ctx_;
  std::function<void()> cancel_;
  std::unique_ptr<framework::Context::Registration> link_;
};

}  // namespace tq::commands::common
