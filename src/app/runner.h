// The run of one invocation: routing, global parameters, the dependency container, the tree
// built with it, execution with one retry after an expired federated token, the error layout,
// shutdown, and the exit code (0, 1, or 130 when the user aborts the auto-prompt).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/environment.h"
#include "framework/command.h"
#include "lib/errors/errors.h"

namespace tq::deps {
class PublicDependencies;
}

namespace tq::app {

// Builds a new root command; `deps` is null for the tree used by the routing.
using TreeBuilder =
    std::function<framework::CommandPtr(framework::Dependencies* deps, Environment& env)>;

// Runs `env.args` and returns the exit code. Changes `env` in place (arguments, the older-tree
// flag) for the rest of the process.
int Run(Environment& env, const TreeBuilder& builder);

// The container of an agent run over `env` (which must outlive it): the global parameters read
// from env.args ("parse agent global flags: %w"), an empty in-memory profile when the first
// word is config or init, and the older tree's check ("validate agent profile: %w", returned
// together with the container).
std::pair<std::unique_ptr<deps::PublicDependencies>, lib::errors::Error> OpenAgentContainer(
    Environment& env);

// "ERROR: initialize failed: %s\n".
std::string InitialiseError(const lib::errors::Error& err);

// The tree builder of tq: NewPublicTQ with the makers of this program's fixed children.
TreeBuilder PublicTreeBuilder();

}  // namespace tq::app
