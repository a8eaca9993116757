// The one seam between a command and the run: what a command needs of the run beyond the
// framework's container (the SDK, the call context, the active profile, scope propagation, the
// home folder, standard input, the run's logger). The program's per-run container implements it;
// tests hand in a container that implements it too. Run gathers the seam, the framework's
// container and the run's context into what a runner works with.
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
#include "lib/errors/result.h"
#include "lib/log/logger.h"
#include "sdk/context.h"
#include "sdk/sdk.h"

namespace tq::commands::kit {

class RunServices {
 public:
  virtual ~RunServices() = default;
  // The SDK, built on first use; a failed build comes back unchanged on every call.
  virtual lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() = 0;
  // The context every call of the run starts from (it carries the run's call metadata).
  virtual const sdk::Context& CallContext() const = 0;
  // The active profile; an empty profile when the run has none.
  virtual const config::V2Profile& Profile() const = 0;
  // Fills the request's empty scope ids (folder_id, rozuz_id, organization_id) from the profile,
  // asking the metadata service for the first two when the profile has none.
  virtual void Propagate(const sdk::Context& ctx, google::protobuf::Message* request) = 0;
  // The user's home folder; empty when unknown.
  virtual const std::string& HomeDir() const = 0;
  // The run's standard input; null when it has none.
  virtual std::istream* Stdin() const = 0;
  // The descriptor a child process reads as its standard input.
  virtual int StdinFd() const = 0;
  // The run's structured logger, and one information line of it.
  virtual const lib::log::Logger& RunLogger() const = 0;
  virtual void LogInfo(std::string_view message) = 0;
  // Where self-update looks for releases; empty for the built-in source.
  virtual std::string UpdateSource() const = 0;
};

// The seam of `deps`; null for a container that does not offer one (a wiring error for a
// command that needs it).
RunServices* ServicesOf(framework::Dependencies* deps);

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
