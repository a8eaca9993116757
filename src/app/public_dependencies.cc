#include "app/public_dependencies.h"

#include "app/version.h"
#include "commands/builtin/version_command.h"

namespace tq::app {

deps::RunEnv ToRunEnv(Environment& env) {
  deps::RunEnv r;
  r.in = env.in;
  r.out = &env.out;
  r.err = &env.err;
  r.fs = env.fs;
  r.clock = env.clock;
  std::shared_ptr<const OsEnv> os_env = env.os_env;
  r.getenv = [os_env](std::string_view name) {
    return os_env ? os_env->Getenv(name) : std::string();
  };
  r.home_dir = env.home_dir;
  r.agent_mode = env.agent_mode;
  r.legacy_public_cli = env.legacy_public_cli;
  if (env.build_parameters) {
    const ConstantParams& b = *env.build_parameters;
    r.build.bin_name = b.bin_name;
    r.build.version_tag = b.version_tag;
    r.build.application_path = b.application_path;
    r.build.home_config_path = b.home_config_path;
    r.build.update_source_base_url = b.update_source_base_url;
    r.build.default_region = b.default_region;
    r.build.override_zone = b.override_zone;
  }
  r.build.base_version = version::kBaseVersion;
  r.build.os = commands::builtin::BuildOS();
  r.build.arch = commands::builtin::BuildArch();
  return r;
}

std::unique_ptr<PublicDependencies> NewPublicDependencies(const config::GlobalParams& params,
                                                          Environment& env,
                                                          const std::vector<ProfileSetup>& setups) {
  return PublicDependencies::New(params, ToRunEnv(env), setups);
}

}  // namespace tq::app
