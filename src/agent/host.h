// What the agent front end needs of the program that hosts it: the parts of
// the process environment record it reads and replaces, the plain run, the
// command-tree builder and the opener of a run's dependency container. The
// program's entry provides them, so the front end does not depend on it.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/runner_traits.h"
#include "framework/command.h"
#include "framework/context.h"
#include "framework/dependencies.h"
#include "lib/errors/result.h"
#include "sdk/context.h"
#include "sdk/sdk.h"

namespace google::protobuf {
class Message;
}

namespace tq::agent {

// The agent's view of the process environment record; copied by value.
struct Env {
  std::vector<std::string> args;
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  bool agent_mode = false;
  bool legacy_public_cli = false;
  // The executable's name from the build parameters; empty without them.
  std::string bin_name;
  // Variable lookup; "" when unset.
  std::function<std::string(std::string_view)> getenv;

  std::string Getenv(std::string_view name) const { return getenv ? getenv(name) : ""; }
};

// The per-run dependency container of a `run`, with what the agent needs
// beyond the framework's view of it.
class RunDependencies {
 public:
  virtual ~RunDependencies() = default;
  virtual framework::Dependencies& Deps() = 0;
  virtual const framework::Context& Context() = 0;
  // The context of direct calls (carries the run's call metadata).
  virtual sdk::Context CallContext() = 0;
  virtual lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() = 0;
  // Fills the empty scope ids (folder_id, rozuz_id, organization_id) of `request`.
  virtual void Propagate(const sdk::Context& ctx, google::protobuf::Message* request) = 0;
  // Releases the run's resources; failures are ignored by the agent.
  virtual lib::errors::Error Shutdown() = 0;
};

// The plain run of the program for a (changed) environment record.
using Runner = std::function<int(Env& env)>;
// A new command tree over `deps` (never null) for `env`.
using TreeBuilder =
    std::function<framework::CommandPtr(framework::Dependencies* deps, const Env& env)>;
// The container of a run for `env`; it may come with an error, or with both.
using DependencyOpener =
    std::function<std::pair<std::unique_ptr<RunDependencies>, lib::errors::Error>(const Env& env)>;

// The capabilities that runners and containers may offer, found by
// dynamic_cast.

using framework::CommandRequestObserver;
using framework::InteractionRequirement;

}  // namespace tq::agent
