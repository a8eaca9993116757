// The run's dependency container (deps/public_dependencies.h) over the process environment
// record.
#pragma once

#include <memory>
#include <vector>

#include "app/environment.h"
#include "config/global_params.h"
#include "deps/public_dependencies.h"

namespace tq::app {

using deps::HandleError;
using deps::ProfileSetup;
using deps::PublicDependencies;
using deps::ValidateLegacyConfig;

// What the container reads of `env`; the stream slots are `env`'s own, so the trace log's
// mirrors replace env.out and env.err while the container lives.
deps::RunEnv ToRunEnv(Environment& env);

// The container of a run; never fails (see PublicDependencies::InitError).
std::unique_ptr<PublicDependencies> NewPublicDependencies(const config::GlobalParams& params,
                                                          Environment& env,
                                                          const std::vector<ProfileSetup>& setups);

}  // namespace tq::app
