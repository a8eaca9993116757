#include "app/routing.h"

#include "app/prune.h"
#include "config/global_params.h"
#include "lib/semver/semver.h"

namespace tq::app {
namespace {

using lib::errors::Errorf;

// The global flags of the older tree over `params`, tolerant of every other flag.
std::unique_ptr<cli::FlagSet> CommandTreeGlobalFlags(config::GlobalParams& params) {
  auto flags = std::make_unique<cli::FlagSet>("command tree");
  flags->SetSortFlags(true);
  flags->SetInterspersed(true);
  flags->SetAllowUnknownFlags(true);
  config::BindGlobalFlagsFor(params, *flags);
  return flags;
}

// Reads command words one by one, passing over flags and their values.
class Cursor {
 public:
  explicit Cursor(std::vector<std::string> args) : args_(std::move(args)) {}

  // The next command word; nullopt at the end.
  lib::errors::Result<std::optional<std::string>> Next() {
    while (true) {
      if (!flags_ended_) {
        config::GlobalParams params;
        params.legacy_public_cli = true;
        std::unique_ptr<cli::FlagSet> flags = CommandTreeGlobalFlags(params);
        flags->SetInterspersed(false);
        std::vector<std::string> rest(args_.begin() + static_cast<ptrdiff_t>(pos_), args_.end());
        if (cli::Error err = flags->Parse(rest); !err.ok()) {
          return Errorf("parse command flags: %w", lib::errors::New(err.message()));
        }
        pos_ = args_.size() - flags->Args().size();
        if (flags->ArgsLenAtDash() >= 0) flags_ended_ = true;
      }
      if (pos_ >= args_.size()) return std::optional<std::string>();
      std::string word = args_[pos_++];
      if (!first_taken_) {
        first_taken_ = true;
        // Help and completion requests are routed like the command they ask about.
        if (word == "help" || word == "__complete" || word == "__completeNoDesc") continue;
      }
      return std::optional<std::string>(std::move(word));
    }
  }

  void Insert(const std::string& word) {
    args_.insert(args_.begin() + static_cast<ptrdiff_t>(pos_), word);
  }

  std::vector<std::string> TakeArgs() { return std::move(args_); }

 private:
  std::vector<std::string> args_;
  size_t pos_ = 0;
  bool flags_ended_ = false;
  bool first_taken_ = false;
};

lib::errors::Result<std::string> ServiceVersion(
    Cursor& cursor, const framework::Command& service,
    const std::optional<config::PublicProfileRouting>& routing) {
  if (routing) {
    auto it = routing->find(framework::CommandName(service));
    if (it != routing->end() && it->second) {
      Cursor ahead = cursor;
      auto next = ahead.Next();
      if (!next.ok()) return next.error();
      const framework::Command* child = *next ? FindSubcommand(service, **next) : nullptr;
      if (child == nullptr || !IsCommandTreeVersion(*child)) {
        cursor.Insert(*it->second);
        return *it->second;
      }
    }
  }
  return service.main_command_tree;
}

}  // namespace

bool IsCommandTreeVersion(const framework::Command& node) {
  const std::string name = framework::CommandName(node);
  return !name.empty() && name[0] == 'v' && lib::semver::IsVersion(name);
}

const framework::Command* FindSubcommand(const framework::Command& node, std::string_view word) {
  for (const framework::CommandPtr& child : node.sub_commands) {
    if (framework::CommandName(*child) == word) return child.get();
    for (const std::string& alias : child->aliases) {
      if (alias == word) return child.get();
    }
  }
  return nullptr;
}

namespace {

// The configuration path that the command line or TQ_CONFIG_PATH names ("" when none).
lib::errors::Result<std::string> RoutingConfigPath(const Environment& env) {
  config::GlobalParams params;
  params.legacy_public_cli = true;
  params.config_path = env.Getenv("TQ_CONFIG_PATH");
  std::unique_ptr<cli::FlagSet> flags = CommandTreeGlobalFlags(params);
  if (cli::Error err = flags->Parse(env.args.value_or(std::vector<std::string>())); !err.ok()) {
    return Errorf("parse global flags: %w", lib::errors::New(err.message()));
  }
  return params.config_path;
}

}  // namespace

lib::errors::Result<std::optional<config::PublicProfileRouting>> LoadCommandTreeRouting(
    const Environment& env) {
  auto named = RoutingConfigPath(env);
  if (!named.ok()) return named.error();
  std::string path = named->empty() ? env.ConfigPath() : *named;
  auto routing = config::LoadPublicProfileRouting(path);
  // A missing or broken file means no routing, never a failure.
  if (!routing.ok()) return std::optional<config::PublicProfileRouting>();
  return routing;
}

lib::errors::Result<RoutedCommandLine> ResolveCommandTree(const framework::Command& root,
                                                          const Environment& env) {
  auto routing = LoadCommandTreeRouting(env);
  if (!routing.ok()) return routing.error();
  Cursor cursor(env.args.value_or(std::vector<std::string>()));
  std::string version;
  const framework::Command* node = &root;
  while (true) {
    auto word = cursor.Next();
    if (!word.ok()) return word.error();
    if (!*word) break;
    const framework::Command* child = FindSubcommand(*node, **word);
    if (child == nullptr) break;
    if (!node->main_command_tree.empty() && IsCommandTreeVersion(*child)) {
      version = framework::CommandName(*child);
    }
    if (!child->main_command_tree.empty()) {
      auto in_force = ServiceVersion(cursor, *child, *routing);
      if (!in_force.ok()) return in_force.error();
      version = *in_force;
    }
    node = child;
  }
  return RoutedCommandLine{cursor.TakeArgs(), version == "v0"};
}

lib::errors::Result<RoutedCommandLine> ResolveCommandTree(
    const std::function<framework::CommandPtr(const std::string& service)>& build_root,
    const Environment& env) {
  auto named = RoutingConfigPath(env);
  if (!named.ok()) return named.error();
  std::vector<std::string> args = env.args.value_or(std::vector<std::string>());
  Cursor cursor(args);
  auto first = cursor.Next();
  if (!first.ok()) return first.error();
  if (!*first || !NamesServiceRoot(**first)) return RoutedCommandLine{std::move(args), false};
  framework::CommandPtr root = build_root(**first);
  return ResolveCommandTree(*root, env);
}

}  // namespace tq::app
