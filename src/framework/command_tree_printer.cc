#include "framework/command_tree_printer.h"

#include <algorithm>

namespace tq::framework {
namespace {

using lib::yaml::Node;

std::vector<cli::Command*> SubcommandsSortedByName(cli::Command& cmd) {
  std::vector<cli::Command*> subs;
  for (const auto& sub : cmd.Commands()) subs.push_back(sub.get());
  std::stable_sort(subs.begin(), subs.end(),
                   [](cli::Command* a, cli::Command* b) { return a->Name() < b->Name(); });
  return subs;
}

const FlagSetValue* AsFlagSetValue(const cli::Value* value) {
  return dynamic_cast<const FlagSetValue*>(value);
}

}  // namespace

std::string CmdName(cli::Command& cmd) {
  std::string name = cmd.Name();
  for (const std::string& alias : cmd.spec().aliases) name += "|" + alias;
  return name;
}

Node FullTree(cli::Command& cmd) {
  Node out = Node::Mapping();
  const cli::CommandSpec& spec = cmd.spec();
  if (cmd.Name() != spec.use && !spec.use.empty()) out.Add("usage", Node::String(spec.use));
  if (!spec.short_help.empty()) out.Add("description", Node::String(spec.short_help));
  if (!spec.long_help.empty()) out.Add("help", Node::String(spec.long_help));
  Node subs = Node::Mapping();
  for (cli::Command* sub : SubcommandsSortedByName(cmd)) subs.Add(CmdName(*sub), FullTree(*sub));
  if (!subs.empty()) out.Add("sub-commands", std::move(subs));
  Node flags = Node::Mapping();
  for (const auto& flag : cmd.PersistentFlags().OrderedFlags()) {
    if (flag->hidden) continue;
    Node description = Node::Mapping();
    const std::string type = flag->value->Type();
    if (!type.empty()) description.Add("type", Node::String(type));
    if (!flag->usage.empty()) description.Add("usage", Node::String(flag->usage));
    flags.Add("--" + flag->name, std::move(description));
  }
  if (!flags.empty()) out.Add("flags", std::move(flags));
  return out;
}

Node ShortTree(cli::Command& cmd) {
  Node out = Node::Mapping();
  for (cli::Command* sub : SubcommandsSortedByName(cmd)) {
    if (sub->Name() == "oslogin") continue;
    out.Add(CmdName(*sub), ShortTree(*sub));
  }
  for (const auto& flag : cmd.PersistentFlags().OrderedFlags()) {
    if (flag->hidden) continue;
    if (const FlagSetValue* set = AsFlagSetValue(flag->value.get())) {
      Node properties = Node::Mapping();
      for (const auto& property : set->FlagSet().OrderedFlags()) {
        if (property->hidden) continue;
        properties.Add("--" + property->name, Node::String(property->value->Type()));
      }
      out.Add("--" + flag->name, std::move(properties));
      continue;
    }
    out.Add("--" + flag->name, Node::String(flag->value->Type()));
  }
  return out;
}

Result<FlagsLoad> CMDTree::BindFlags(cli::FlagSet& flags, Dependencies*) {
  flags.BoolVarP(&full_, "full", "", false, "Also print help and usage.");
  return FlagsLoad();
}

Error CMDTree::RegisterFlagCompletion(cli::Command&, Dependencies*) { return {}; }

Result<Value> CMDTree::Run(const Context& ctx, Dependencies*, const std::vector<std::string>&) {
  std::shared_ptr<cli::Command> root = root_cmd_->ParserCommand(ctx);
  if (full_) return Value(FullTree(*root));
  return Value(ShortTree(*root));
}

}  // namespace tq::framework
