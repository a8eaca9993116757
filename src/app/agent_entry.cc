#include "app/agent_entry.h"

#include "agent/errors.h"
#include "agent/serve.h"
#include "app/public_dependencies.h"
#include "sdk/credentials/metadata_service.h"

namespace tq::app {
namespace {

// The run's container together with the environment record whose stream slots it reads.
class AgentRunDependencies final : public agent::RunDependencies {
 public:
  AgentRunDependencies(std::unique_ptr<Environment> env, std::unique_ptr<PublicDependencies> deps)
      : env_(std::move(env)), deps_(std::move(deps)) {}
  ~AgentRunDependencies() override { deps_.reset(); }

  framework::Dependencies& Deps() override { return *deps_; }
  const framework::Context& Context() override { return deps_->Context(); }
  sdk::Context CallContext() override { return deps_->CallContext(); }
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() override { return deps_->SDK(); }
  void Propagate(const sdk::Context& ctx, google::protobuf::Message* request) override {
    deps_->Propagate(ctx, request);
  }
  lib::errors::Error Shutdown() override {
    sdk::credentials::ShutdownMetadataServiceProviders();
    return deps_->Shutdown(deps_->Context());
  }

 private:
  std::unique_ptr<Environment> env_;
  std::unique_ptr<PublicDependencies> deps_;
};

}  // namespace

agent::Env ToAgentEnv(const Environment& env) {
  agent::Env a;
  a.args = env.args.value_or(std::vector<std::string>{});
  a.in = env.in;
  a.out = env.out;
  a.err = env.err;
  a.agent_mode = env.agent_mode;
  a.legacy_public_cli = env.legacy_public_cli;
  if (env.build_parameters) a.bin_name = env.build_parameters->bin_name;
  std::shared_ptr<const OsEnv> os_env = env.os_env;
  a.getenv = [os_env](std::string_view name) {
    return os_env ? os_env->Getenv(name) : std::string();
  };
  return a;
}

Environment FromAgentEnv(const Environment& base, const agent::Env& changed) {
  Environment env = base;
  env.args = changed.args;
  env.in = changed.in;
  env.out = changed.out;
  env.err = changed.err;
  env.agent_mode = changed.agent_mode;
  env.legacy_public_cli = changed.legacy_public_cli;
  return env;
}

int AgentProcess(Environment& env, const TreeBuilder& builder) {
  agent::Env a = ToAgentEnv(env);
  return agent::Process(a, [&env, &builder](agent::Env& changed) {
    Environment copy = FromAgentEnv(env, changed);
    int code = Run(copy, builder);
    return code;
  });
}

int ServeAgent(Environment& env, const TreeBuilder& builder) {
  const Environment base = env;
  agent::TreeBuilder build = [&base, &builder](framework::Dependencies* deps,
                                               const agent::Env& changed) {
    Environment copy = FromAgentEnv(base, changed);
    return builder(deps, copy);
  };
  agent::DependencyOpener open = [&base](const agent::Env& changed) {
    return OpenAgentDependencies(std::make_unique<Environment>(FromAgentEnv(base, changed)));
  };
  return agent::Serve(ToAgentEnv(env), build, open, true);
}

int WriteAgentFailure(std::ostream& out, const lib::errors::Error& err) {
  return agent::WriteFailure(out, err, {});
}

std::pair<std::unique_ptr<agent::RunDependencies>, lib::errors::Error> OpenAgentDependencies(
    std::unique_ptr<Environment> env) {
  auto [deps, err] = OpenAgentContainer(*env);
  if (!deps) return {nullptr, err};
  return {std::make_unique<AgentRunDependencies>(std::move(env), std::move(deps)), err};
}

}  // namespace tq::app
