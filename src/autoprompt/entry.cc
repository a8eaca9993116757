#include "autoprompt/entry.h"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "autoprompt/run.h"
#include "autoprompt/styles.h"
#include "interactive/shell_quote.h"
#include "lib/gofmt/sprintf.h"

namespace tq::autoprompt {
namespace {

std::string TrimLower(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n\v\f");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n\v\f");
  std::string out = s.substr(a, b - a + 1);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool IsHelpRequest(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return true;
    if (a == "help" && (i == 0 || args[i - 1].rfind('-', 0) != 0)) return true;
  }
  return false;
}

}  // namespace

const lib::errors::Error& ErrUserAborted() {
  static const lib::errors::Error* err =
      new lib::errors::Error(lib::errors::New("auto-prompt: user aborted"));
  return *err;
}

std::string NormalizeMode(const std::string& value) {
  const std::string v = TrimLower(value);
  if (v == "1" || v == "y" || v == "on" || v == "yes" || v == "true") return "on";
  if (v == "0" || v == "n" || v == "no" || v == "off" || v == "false") return "off";
  if (v == "partial" || v == "on-partial") return "partial";
  return "";
}

std::string ResolveMode(const config::GlobalParams* params, const std::string& default_mode) {
  if (params != nullptr && params->no_cli_auto_prompt) return "off";
  if (params != nullptr) {
    if (std::string m = NormalizeMode(params->cli_auto_prompt); !m.empty()) return m;
  }
  if (std::string m = NormalizeMode(default_mode); !m.empty()) return m;
  return "off";
}

bool IsInteractive(const Environment& env) {
  return isatty(env.in_fd) == 1 && isatty(env.out_fd) == 1 && isatty(env.err_fd) == 1;
}

bool ArgvIsRunnable(cli::Command* root, const std::vector<std::string>& words) {
  if (root == nullptr) return true;
  cli::Command::Found found = root->Find(words);
  cli::Command* cmd = found.command;
  if (!found.error.ok() || cmd == nullptr || cmd == root) return false;
  for (const auto& child : cmd->Commands()) {
    if (child->IsAvailableCommand()) return false;
  }
  // The flags are read, not parsed: parsing would set values on the command that is about to
  // run with the same words (list values would then hold everything twice).
  std::set<std::string> given;
  bool after_dash = false;
  for (const auto& a : found.args) {
    if (after_dash || a.size() < 2 || a[0] != '-') continue;
    if (a == "--") {
      after_dash = true;
    } else if (a[1] == '-') {
      given.insert(
          a.substr(2, a.find('=') == std::string::npos ? std::string::npos : a.find('=') - 2));
    } else {
      for (size_t i = 1; i < a.size() && a[i] != '='; ++i) {
        if (cli::Flag* f = cmd->Flags().ShorthandLookup(a.substr(i, 1))) given.insert(f->name);
        if (cli::Flag* f = cmd->InheritedFlags().ShorthandLookup(a.substr(i, 1)))
          given.insert(f->name);
      }
    }
  }
  int missing = 0;
  auto check = [&](cli::Flag& f) {
    auto it = f.annotations.find("cli-v2:required");
    bool required = it != f.annotations.end() &&
                    std::find(it->second.begin(), it->second.end(), "true") != it->second.end();
    if (required && !f.changed && given.count(f.name) == 0 && f.value &&
        f.value->String() == f.def_value) {
      ++missing;
    }
  };
  cmd->Flags().VisitAll(check);
  cmd->InheritedFlags().VisitAll(check);
  return missing == 0;
}

MaybeRunResult MaybeRun(const framework::Context& ctx, cli::Command* root, const Environment& env,
                        config::GlobalParams* params, Container* deps,
                        const std::string& default_mode) {
  const std::vector<std::string>& args = env.args;
  const std::string mode = ResolveMode(params, default_mode);
  if (mode == "off") return {args, true, "mode=off"};
  if (IsHelpRequest(args)) return {args, true, "--help present"};
  if (!IsInteractive(env)) {
    if (env.err) {
      *env.err
          << "tq: --cli-auto-prompt requires an interactive terminal; running without prompt\n";
      env.err->flush();
    }
    return {args, true, "not a tty"};
  }
  // The typed words with their flags, so that a required flag on the line counts.
  if (mode == "partial" && ArgvIsRunnable(root, args))
    return {args, true, "partial: argv complete"};

  auto ran = Run(ctx, root, env, params, deps, args);
  if (!ran.ok()) {
    if (env.err) {
      *env.err << lib::gofmt::Sprintf("tq: auto-prompt UI failed (%v); running without prompt\n",
                                      ran.error());
      env.err->flush();
    }
    return {args, true, lib::gofmt::Sprintf("ui error: %v", ran.error())};
  }
  if (ran->aborted) {
    MaybeRunResult r{{}, false, "", false, ran->profile_switched, ErrUserAborted()};
    return r;
  }
  std::string line = env.BinName();
  for (const auto& a : ran->args) line += " " + interactive::PosixQuote(a);
  if (env.err) {
    *env.err << kEchoStyle.Render(line) << "\n";
    env.err->flush();
  }
  MaybeRunResult r{ran->args, true, "", true, ran->profile_switched, lib::errors::Error()};
  return r;
}

}  // namespace tq::autoprompt
