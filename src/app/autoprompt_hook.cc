#include "app/autoprompt_hook.h"

#include "autoprompt/entry.h"
#include "autoprompt/history_mask.h"
#include "autoprompt/public_container.h"
#include "interactive/shell_history.h"

namespace tq::app {

std::string ResolveAutoPromptMode(const config::GlobalParams& params) {
  return autoprompt::ResolveMode(&params, "");
}

AutoPromptOutcome RunAutoPrompt(Environment& env, config::GlobalParams& params,
                                deps::PublicDependencies& deps, framework::Command& root) {
  // The common case needs no parser tree: converting it binds every leaf's flags.
  if (ResolveAutoPromptMode(params) == "off") {
    return AutoPromptOutcome{env.Args(), true, "mode=off", false, false, {}};
  }
  autoprompt::Environment penv;
  penv.fs = env.fs;
  penv.getenv = [&env](std::string_view name) { return env.Getenv(name); };
  penv.clock = env.clock;
  penv.home_dir = env.home_dir;
  if (env.build_parameters) {
    penv.has_build = true;
    penv.bin_name = env.build_parameters->bin_name;
    penv.home_config_path = env.build_parameters->home_config_path;
  }
  penv.args = env.Args();
  penv.err = env.err;
  autoprompt::PublicContainer container(deps);
  autoprompt::MaybeRunResult r = autoprompt::MaybeRun(
      deps.Context(), root.ParserCommand(deps.Context()).get(), penv, &params, &container, "");
  return AutoPromptOutcome{r.args,     r.proceed,          r.skip_reason,
                           r.prompted, r.profile_switched, r.error};
}

int AutoPromptErrorExitCode(Environment& env, const lib::errors::Error& err) {
  if (lib::errors::Is(err, autoprompt::ErrUserAborted())) return 130;
  *env.err << "ERROR: " << err.Text() << "\n";
  env.err->flush();
  return 1;
}

std::vector<std::string> MaskHistoryUserData(const std::vector<std::string>& redacted_args) {
  return autoprompt::MaskUserDataFlags(redacted_args);
}

void AppendAutoPromptShellHistory(Environment& env, deps::PublicDependencies& deps,
                                  const std::vector<std::string>& redacted_args) {
  interactive::ShellHistoryEnv henv;
  henv.fs = env.fs;
  henv.getenv = [&env](std::string_view name) { return env.Getenv(name); };
  henv.clock = env.clock;
  henv.home_dir = env.home_dir;
  henv.bin_name = env.build_parameters ? env.build_parameters->bin_name : "";
  if (lib::errors::Error e = interactive::AppendShellHistory(henv, redacted_args)) {
    deps.Logger()->Debug("shell history append skipped",
                         {lib::errors::Field::String("error", e.Text())});
  }
}

}  // namespace tq::app
