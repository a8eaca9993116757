#include "app/autoprompt_hook.h"

#include <mutex>

#include "autoprompt/entry.h"
#include "autoprompt/history_mask.h"
#include "autoprompt/public_container.h"
#include "autoprompt/suggesters/resourceid.h"
#include "commands/generated/set.h"
#include "commands/generated/suggester.h"
#include "interactive/shell_history.h"

namespace tq::app {

namespace {

namespace gen = commands::generated;
namespace sug = autoprompt::suggesters;

// The lister of `key` in the embedded set `set_name` ("cic_v1").
sug::ListFn GeneratedLister(std::string set_name, std::string key) {
  return [set_name = std::move(set_name), key = std::move(key)](
             const framework::Context& ctx, const sug::Deps& deps) -> sug::SuggestResult {
    const size_t cut = set_name.rfind('_');
    const gen::CommandSet* set =
        gen::FindSet(std::string_view(set_name).substr(0, cut),
                     std::string_view(set_name).substr(cut + 1));
    int group = -1;
    for (int g = 0; set != nullptr && g < set->spec().group_size(); ++g) {
      if (set->spec().group(g).suggester().key() == key) group = g;
    }
    if (group < 0) return std::vector<sug::Item>{};
    // The prompt's deadline and cancellation reach the call.
    auto [call_ctx, cancel] = sdk::Context::Background().WithCancel();
    auto done = ctx.OnDone(cancel);
    auto items = gen::SuggestIds(*set, group, deps.sdk.get(), call_ctx, deps.folder_id);
    if (!items.ok()) return items.error();
    std::vector<sug::Item> out;
    out.reserve(items->size());
    for (gen::SuggestItem& i : *items) {
      sug::Item item;
      item.insert = std::move(i.insert);
      item.display = std::move(i.display);
      item.description = std::move(i.description);
      item.kind = i.hint ? sug::ItemKind::kHint : sug::ItemKind::kValue;
      out.push_back(std::move(item));
    }
    return out;
  };
}

}  // namespace

void RegisterGeneratedSuggesters() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const gen::EmbeddedSet& e : gen::EmbeddedSets()) {
      if (e.name.rfind('_') == std::string_view::npos) continue;
      for (std::string_view key : e.suggester_keys) {
        sug::SharedRegistry().Register(std::string(key),
                                       GeneratedLister(std::string(e.name), std::string(key)));
      }
    }
  });
}

std::string ResolveAutoPromptMode(const config::GlobalParams& params) {
  return autoprompt::ResolveMode(&params, "");
}

AutoPromptOutcome RunAutoPrompt(Environment& env, config::GlobalParams& params,
                                deps::PublicDependencies& deps, framework::Command& root) {
  // The common case needs no parser tree: converting it binds every leaf's flags.
  if (ResolveAutoPromptMode(params) == "off") {
    return AutoPromptOutcome{env.Args(), true, "mode=off", false, false, {}};
  }
  RegisterGeneratedSuggesters();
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
