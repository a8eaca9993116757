#include "autoprompt/entry.h"

#include <unistd.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "autoprompt/run.h"
#include "autoprompt/styles.h"
#include "interactive/shell_quote.h"
#include "lib/gofmt/space.h"
#include "lib/gofmt/sprintf.h"

namespace tq::autoprompt {
namespace {

std::string TrimLower(const std::string& s) {
  std::string out(lib::gofmt::TrimSpace(s));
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

namespace {

// What parsing `args` with the command's flags (unknown flags tolerated) would give, read
// without setting any value: the flags given, or false when the parse would fail. Parsing for
// real would leave the values set on the command that is about to run with the same words
// (list values would then hold everything twice). A value the flag's type refuses is not seen.
bool ReadFlags(cli::Command* cmd, const std::vector<std::string>& args,
               std::set<std::string>* given) {
  cmd->MergePersistentFlags();
  cli::FlagSet& flags = cmd->Flags();
  // After an unknown flag written without "=": its value is the next word unless that word
  // begins with "-".
  auto skip_unknown_value = [&args](size_t& i) {
    if (i + 1 < args.size() && (args[i + 1].empty() || args[i + 1][0] != '-')) ++i;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-') continue;
    if (a == "--") break;
    if (a[1] == '-') {
      std::string name = a.substr(2);
      if (name[0] == '-' || name[0] == '=') return false;  // bad flag syntax
      const size_t eq = name.find('=');
      const bool has_value = eq != std::string::npos;
      if (has_value) name.resize(eq);
      cli::Flag* f = flags.Lookup(name);
      if (f == nullptr) {
        if (name == "help") return false;
        if (!has_value) skip_unknown_value(i);
        continue;
      }
      if (!has_value && f->no_opt_def_val.empty()) {
        if (i + 1 >= args.size()) return false;  // the flag needs an argument
        ++i;
      }
      given->insert(f->name);
      continue;
    }
    // A group of shorthands: every letter starts from the same following word, so only the
    // last one that takes it decides whether it is consumed.
    std::string_view shorts = std::string_view(a).substr(1);
    bool takes_next = false;
    while (!shorts.empty()) {
      takes_next = false;
      const std::string_view whole = shorts;
      const char c = shorts[0];
      shorts.remove_prefix(1);
      cli::Flag* f = flags.ShorthandLookup(std::string(1, c));
      if (f == nullptr) {
        if (c == 'h') return false;
        if (whole.size() > 2 && whole[1] == '=') {
          shorts = {};
        } else {
          takes_next = i + 1 < args.size() && (args[i + 1].empty() || args[i + 1][0] != '-');
        }
        continue;
      }
      if (whole.size() > 2 && whole[1] == '=') {
        shorts = {};
      } else if (!f->no_opt_def_val.empty()) {
      } else if (whole.size() > 1) {
        shorts = {};
      } else if (i + 1 < args.size()) {
        takes_next = true;
      } else {
        return false;  // the flag needs an argument
      }
      given->insert(f->name);
    }
    if (takes_next) ++i;
  }
  return true;
}

}  // namespace

bool ArgvIsRunnable(cli::Command* root, const std::vector<std::string>& words) {
  if (root == nullptr) return true;
  cli::Command::Found found = root->Find(words);
  cli::Command* cmd = found.command;
  if (!found.error.ok() || cmd == nullptr || cmd == root) return false;
  for (const auto& child : cmd->Commands()) {
    if (child->IsAvailableCommand()) return false;
  }
  std::set<std::string> given;
  if (!ReadFlags(cmd, found.args, &given)) return false;
  int missing = 0;
  cmd->Flags().VisitAll([&](cli::Flag& f) {
    auto it = f.annotations.find("cli-v2:required");
    bool required = it != f.annotations.end() &&
                    std::find(it->second.begin(), it->second.end(), "true") != it->second.end();
    if (required && !f.changed && given.count(f.name) == 0 && f.value &&
        f.value->String() == f.def_value) {
      ++missing;
    }
  });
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
