// The program's hooks into the agent front end (src/agent): the entry that every invocation
// passes through, the runner's answer to "--agent", and the failure document written when the
// environment record cannot be built. The front end sees the environment record only through
// agent::Env and the callbacks made here.
#pragma once

#include <ostream>

#include "agent/host.h"
#include "app/environment.h"
#include "app/runner.h"
#include "lib/errors/errors.h"

namespace tq::app {

// Every invocation: agent::Process with the plain run `Run(env, builder)`.
int AgentProcess(Environment& env, const TreeBuilder& builder);

// The runner's answer when the first argument is "--agent": agent::Serve with the tree builder,
// the agent's container opener (OpenAgentDependencies) and the older-tree switch on.
int ServeAgent(Environment& env, const TreeBuilder& builder);

// The failure document of `err` on `out`; returns 1.
int WriteAgentFailure(std::ostream& out, const lib::errors::Error& err);

// The agent's view of `env`.
agent::Env ToAgentEnv(const Environment& env);
// A copy of `base` with the fields the agent replaces taken from `changed`.
Environment FromAgentEnv(const Environment& base, const agent::Env& changed);

// The container of an agent run for `env` (owned with it): the global parameters read from its
// arguments ("parse agent global flags: %w"), an empty in-memory profile for config and init,
// and the older tree's check ("validate agent profile: %w", returned with the container).
std::pair<std::unique_ptr<agent::RunDependencies>, lib::errors::Error> OpenAgentDependencies(
    std::unique_ptr<Environment> env);

}  // namespace tq::app
