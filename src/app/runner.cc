#include "app/runner.h"

#include <memory>
#include <ostream>

#include "app/agent_entry.h"
#include "app/autoprompt_hook.h"
#include "app/prune.h"
#include "app/public_dependencies.h"
#include "app/routing.h"
#include "app/seams.h"
#include "app/version.h"
#include "commands/builtin/completion_command.h"
#include "commands/builtin/components_command.h"
#include "commands/builtin/shell_init.h"
#include "commands/builtin/version_command.h"
#include "commands/cic/cic.h"
#include "commands/cic/v0/commands.h"
#include "commands/cloudrouter/cloudrouter.h"
#include "commands/cloudrouter/v0/commands.h"
#include "commands/compute/package.h"
#include "commands/generated/register.h"
#include "commands/roots/public_tq.h"
#include "config/global_params.h"
#include "config/public_load.h"
#include "deps/public_dependencies.h"
#include "framework/run_services.h"
#include "lib/errors/status_error.h"
#include "lib/gofmt/sprintf.h"
#include "lib/gofmt/time_format.h"
#include "sdk/credentials/metadata_service.h"

namespace tq::app {
namespace {

using lib::errors::Error;

// Runs a closing step on every way out after the point where it is made.
class Closing {
 public:
  explicit Closing(std::function<void()> fn) : fn_(std::move(fn)) {}
  ~Closing() {
    if (fn_) fn_();
  }
  Closing(const Closing&) = delete;
  Closing& operator=(const Closing&) = delete;

 private:
  std::function<void()> fn_;
};

config::RunEnvironment ToRunEnvironment(Environment& env) {
  config::RunEnvironment run_env;
  run_env.args = env.Args();
  run_env.getenv = [&env](const std::string& name) { return env.Getenv(name); };
  run_env.legacy_public_cli = env.legacy_public_cli;
  return run_env;
}

// Adds the selected profile, empty and in memory only, when the configuration lacks it.
ProfileSetup AddMissingProfile(const Environment& env) {
  config::ConvertOptions options;
  options.legacy_public_cli = env.legacy_public_cli;
  if (env.build_parameters) {
    options.default_region = env.build_parameters->default_region;
    options.override_zone = env.build_parameters->override_zone;
  }
  return [options](config::V2ConfigFileSpec& spec, const std::string& name) {
    if (spec.profiles.count(name) != 0) return;
    config::PublicConfig empty = config::EmptyPublicConfig(options);
    spec.profiles[name] = config::ConvertPublicProfile(&empty, options);
  };
}

// A tree built with the container, pruned to what the command line can reach unless the
// auto-prompt may compose another one.
framework::CommandPtr BuildTree(const TreeBuilder& builder, PublicDependencies& deps,
                                Environment& env, const config::GlobalParams& params) {
  if (!params.auto_prompt_active) env.reached_roots = ReachedRoots(params.args_without_flags);
  framework::CommandPtr root = builder(&deps, env);
  env.reached_roots = nullptr;
  if (!params.auto_prompt_active) PruneUnreachedRoots(*root, params.args_without_flags);
  return root;
}

struct Container {
  std::unique_ptr<PublicDependencies> deps;
  framework::CommandPtr root;
};

std::unique_ptr<PublicDependencies> Restart(std::unique_ptr<PublicDependencies> old,
                                            Environment& env, config::GlobalParams& params,
                                            const std::vector<ProfileSetup>& setups,
                                            std::ostream* out, std::ostream* err) {
  if (old) (void)old->Shutdown(old->Context());
  old.reset();
  env.out = out;
  env.err = err;
  return NewPublicDependencies(params, env, setups);
}

// A leaf below the root that defines its own --endpoint takes the value of the global one.
bool CommandOwnsEndpoint(cli::Command& root, const std::vector<std::string>& args) {
  cli::Command* cmd = root.Find(args).command;
  for (; cmd != nullptr && cmd->HasParent(); cmd = cmd->Parent()) {
    if (cmd->PersistentFlags().Lookup("endpoint") != nullptr) return true;
    if (cmd->LocalNonPersistentFlags()->Lookup("endpoint") != nullptr) return true;
  }
  return false;
}

// The container and the tree; on failure the container (when made) and the error.
std::pair<Container, Error> NewPublicCommand(Environment& env, config::GlobalParams& params,
                                             const TreeBuilder& builder,
                                             const std::vector<ProfileSetup>& setups) {
  const std::vector<std::string> args = env.Args();
  std::ostream* out = env.out;
  std::ostream* err = env.err;
  Container c;
  c.deps = NewPublicDependencies(params, env, setups);
  if (Error e = ValidateLegacyConfig(*c.deps)) return {std::move(c), e};
  c.root = BuildTree(builder, *c.deps, env, params);
  if (!params.legacy_public_cli && params.legacy_endpoint_set &&
      CommandOwnsEndpoint(*c.root->ParserCommand(c.deps->Context()), env.Args())) {
    params.legacy_endpoint_set = false;
    params.public_endpoint.clear();
    env.Args() = args;
    c.root.reset();
    c.deps = Restart(std::move(c.deps), env, params, setups, out, err);
    if (Error e = ValidateLegacyConfig(*c.deps)) return {std::move(c), e};
    c.root = BuildTree(builder, *c.deps, env, params);
  }
  return {std::move(c), Error()};
}

bool ExpireFederationCredentials(PublicDependencies& deps, const Error& err) {
  auto status = lib::errors::FindStatus(err);
  if (!status || status->code != lib::errors::StatusCode::kUnauthenticated) return false;
  if (!deps.IsFederationIAM()) return false;
  if (Error e = deps.ExpireCurrentCredentials()) {
    deps.Logger()->Error("Expire current IAM-token failed.",
                         {lib::errors::Field::String("error", e.Text())});
    return false;
  }
  deps.Logger()->Debug("Expire current IAM-token succeeded.");
  return true;
}

void LogCommandStart(PublicDependencies& deps, Environment& env,
                     const config::GlobalParams& params) {
  const ConstantParams& build = *env.build_parameters;
  std::string name = build.bin_name;
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  deps.Logger()->Debug(
      "Starting " + name,
      {lib::errors::Field::String("version", build.version_tag),
       lib::errors::Field::String("os", commands::builtin::BuildOS()),
       lib::errors::Field::String("arch", commands::builtin::BuildArch()),
       lib::errors::Field::String(
           "current-time", lib::gofmt::FormatTime(lib::gofmt::InLocal(env.clock->Now().Wall()),
                                                  "2006-01-02 15:04:05.999999 -0700 MST"))});
  if (params.debug) {
    deps.Logger()->Debug(
        "Command line args omitted",
        {lib::errors::Field::Int("count", static_cast<int64_t>(env.Args().size()))});
  }
}

Error Execute(PublicDependencies& deps, framework::Command& root, Environment& env) {
  root.ParserCommand(deps.Context());
  return root.ExecuteC(deps.Context(), env.Args()).second;
}

}  // namespace

std::pair<std::unique_ptr<PublicDependencies>, Error> OpenAgentContainer(Environment& env) {
  config::RunEnvironment run_env = ToRunEnvironment(env);
  auto parsed = config::NewGlobalParams(run_env);
  if (!parsed.ok()) {
    return {nullptr, lib::errors::Errorf("parse agent global flags: %w", parsed.error())};
  }
  config::GlobalParams params = std::move(parsed).value();
  if (params.config_path.empty()) params.config_path = env.ConfigPath();
  params.trace_log_args = seams::RedactTraceLogArgs(env.Args());
  std::vector<ProfileSetup> setups;
  if (!params.args_without_flags.empty() && (params.args_without_flags.front() == "config" ||
                                             params.args_without_flags.front() == "init")) {
    setups.push_back(AddMissingProfile(env));
  }
  std::unique_ptr<PublicDependencies> deps = NewPublicDependencies(params, env, setups);
  if (Error e = ValidateLegacyConfig(*deps)) {
    return {std::move(deps), lib::errors::Errorf("validate agent profile: %w", e)};
  }
  return {std::move(deps), Error()};
}

std::string InitialiseError(const Error& err) {
  return lib::gofmt::Sprintf("ERROR: initialize failed: %s\n", err.Text());
}

int Run(Environment& env, const TreeBuilder& builder) {
  // The process-wide logger discards everything until a run's container takes the log over.
  std::vector<std::string>& start_args = env.Args();
  // Agent requests are answered before anything is recorded or routed.
  if (!start_args.empty() && start_args.front() == "--agent") return ServeAgent(env, builder);

  int code = 0;
  std::vector<std::string> history_args;
  Closing history([&] { seams::AppendCommandHistory(env, history_args, code); });

  const std::vector<std::string> typed = env.Args();
  std::ostream* saved_out = env.out;
  std::ostream* saved_err = env.err;

  if (env.Args().size() == 1 && env.Args().front() == "--version") env.Args() = {"version"};

  {
    // Routing reads only the named service's subtree: build that root alone.
    auto routed = ResolveCommandTree(
        [&](const std::string& service) {
          env.reached_roots = ReachedRoots({service});
          framework::CommandPtr root = builder(nullptr, env);
          env.reached_roots = nullptr;
          return root;
        },
        env);
    if (!routed.ok()) {
      *env.err << InitialiseError(routed.error()) << "\n";
      env.err->flush();
      return code = 1;
    }
    env.Args() = std::move(routed->args);
    if (routed->legacy) env.legacy_public_cli = true;
  }

  config::RunEnvironment run_env = ToRunEnvironment(env);
  auto parsed = config::NewGlobalParams(run_env);
  if (!parsed.ok()) {
    *env.err << InitialiseError(parsed.error()) << "\n";
    env.err->flush();
    return code = 1;
  }
  env.Args() = run_env.args;
  config::GlobalParams params = std::move(parsed).value();
  if (params.config_path.empty()) params.config_path = env.ConfigPath();

  config::SetActiveGlobalParamsForFlagBind(&params);
  Closing clear_params([] { config::ClearActiveGlobalParamsForFlagBind(); });

  if (!params.syntax_flag.empty() && params.syntax_flag != "2") {
    const char* message = params.syntax_flag == "1"
                              ? "this binary only supports CLI syntax 2. For legacy syntax use "
                                "the main tq CLI."
                              : "--syntax must be 1 or 2";
    *env.err << "ERROR: " << message << "\n";
    env.err->flush();
    return code = 1;
  }

  params.trace_log_args = seams::RedactTraceLogArgs(typed);
  params.auto_prompt_active = ResolveAutoPromptMode(params) != "off";

  std::vector<ProfileSetup> setups;
  if (!params.args_without_flags.empty() && (params.args_without_flags.front() == "config" ||
                                             params.args_without_flags.front() == "init")) {
    setups.push_back(AddMissingProfile(env));
  }

  auto [container, init_err] = NewPublicCommand(env, params, builder, setups);
  Closing shutdown([&] {
    container.root.reset();
    // The metadata providers' refresh tasks log through the run's logger: stop them before
    // the trace log closes.
    sdk::credentials::ShutdownMetadataServiceProviders();
    if (container.deps) (void)container.deps->Shutdown(container.deps->Context());
  });
  if (init_err) {
    HandleError(*container.deps, init_err);
    return code = 1;
  }
  PublicDependencies& deps = *container.deps;
  LogCommandStart(deps, env, params);

  AutoPromptOutcome prompt = RunAutoPrompt(env, params, deps, *container.root);
  if (params.debug && !prompt.skip_reason.empty()) {
    deps.Logger()->Debug("auto-prompt skipped",
                         {lib::errors::Field::String("reason", prompt.skip_reason)});
  }
  if (prompt.error) return code = AutoPromptErrorExitCode(env, prompt.error);
  if (!prompt.go_on) return code = 0;
  env.Args() = prompt.args;
  history_args = MaskHistoryUserData(seams::RedactHistoryArgs(env.Args()));
  // The context picker changed the profile: the composed line runs with the new one.
  if (prompt.profile_switched) {
    container.root.reset();
    container.deps = Restart(std::move(container.deps), env, params, setups, saved_out, saved_err);
    container.root = BuildTree(builder, *container.deps, env, params);
  }
  if (prompt.composed) AppendAutoPromptShellHistory(env, *container.deps, history_args);

  Error err = Execute(*container.deps, *container.root, env);
  if (err && ExpireFederationCredentials(*container.deps, err)) {
    container.root.reset();
    container.deps = Restart(std::move(container.deps), env, params, setups, saved_out, saved_err);
    container.root = BuildTree(builder, *container.deps, env, params);
    err = Execute(*container.deps, *container.root, env);
  }

  PublicDependencies& current = *container.deps;
  if (err) {
    current.Logger()->Error("Command execution failed.");
    HandleError(current, err);
    return code = 1;
  }
  current.Logger()->Debug("Command execution finished");
  return code = 0;
}

// The hand-written command packages, in a fixed order; each registers once per process.
void RegisterCommandPackages() {
  commands::compute::RegisterComputeCommands();
  commands::cic::Inject();
  commands::cloudrouter::Inject();
  commands::cic::v0::Inject();
  commands::cloudrouter::v0::Inject();
  commands::generated::RegisterGeneratedSets();
}

TreeBuilder PublicTreeBuilder() {
  return [](framework::Dependencies* deps, Environment& env) {
    RegisterCommandPackages();
    commands::roots::FixedChildren fixed;
    fixed.global_flags = config::BindGlobalFlags;
    fixed.want_root = env.reached_roots;
    std::shared_ptr<ConstantParams> build = env.build_parameters;
    fixed.version = [build]() -> std::shared_ptr<framework::BindRunner> {
      commands::builtin::BinaryInfo info =
          build && build->binary_info ? *build->binary_info : version::BuildInfo();
      return std::make_shared<commands::builtin::Version>(info, build ? build->bin_name : "tq",
                                                          commands::builtin::BuildOS(),
                                                          commands::builtin::BuildArch());
    };
    const std::string bin_name = build ? build->bin_name : "tq";
    fixed.completion =
        [bin_name](framework::Command* root) -> std::shared_ptr<framework::BindRunner> {
      return std::make_shared<commands::builtin::Completion>(root, bin_name);
    };
    fixed.shell_init = [bin_name] { return commands::builtin::ShellInitCMD(bin_name); };
    fixed.components = [build, bin_name](framework::Command* root) {
      commands::builtin::ComponentsParams p;
      p.info = build && build->binary_info ? *build->binary_info : version::BuildInfo();
      p.bin_name = bin_name;
      const std::string fallback = build ? build->update_source_base_url : "";
      p.update_source = [fallback](framework::Dependencies* d) {
        framework::RunServices* run = framework::ServicesOf(d);
        return run != nullptr ? run->UpdateSource() : fallback;
      };
      p.os = commands::builtin::BuildOS();
      p.arch = commands::builtin::BuildArch();
      return commands::builtin::ComponentsCMD(root, p);
    };
    return commands::roots::NewPublicTQ(deps, fixed);
  };
}

}  // namespace tq::app
