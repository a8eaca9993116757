// The one seam between a command and the run: what a command needs of the run beyond the
// container (the SDK, the call context, the active profile, scope propagation, the home folder,
// standard input, the run's logger). A pure interface over the layers below this one: the
// program's per-run container implements it beside Dependencies, and so do the containers of
// tests; commands reach it through ServicesOf.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "framework/dependencies.h"
#include "lib/errors/result.h"

namespace google::protobuf {
class Message;
}  // namespace google::protobuf

namespace tq::config {
struct V2Profile;
}  // namespace tq::config

namespace tq::lib::log {
class Logger;
}  // namespace tq::lib::log

namespace tq::sdk {
class Context;
class Sdk;
}  // namespace tq::sdk

namespace tq::framework {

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
// command that needs it). A cross-cast to the interface, never to a concrete container.
inline RunServices* ServicesOf(Dependencies* deps) { return dynamic_cast<RunServices*>(deps); }

}  // namespace tq::framework
