#include "commands/roots/fixed_injections.h"

#include <map>

#include "commands/roots/service_roots.h"

namespace tq::commands::roots {
namespace {

using framework::CommandList;

void HideAndRename(const CommandList& commands) {
  static const std::map<std::string, std::string, std::less<>> kHelp = {
      {"advanced-rate-limiter", "Manage Advanced Rate Limiter profiles"},
      {"custom-page", "Manage custom response pages"},
      {"load-balancer", "Manage Halvard load balancers"},
      {"match-list", "Manage match lists"},
      {"waf", "Manage WAF profiles and rule set descriptors"},
  };
  for (const auto& cmd : commands) {
    if (cmd->use == "v1") cmd->hidden = true;
    if (auto it = kHelp.find(cmd->use); it != kHelp.end()) {
      cmd->short_help = it->second;
      cmd->long_help = it->second;
    }
    HideAndRename(cmd->sub_commands);
  }
}

}  // namespace

CommandList HideDefaultVersionAlias(CommandList commands) {
  HideAndRename(commands);
  return commands;
}

CommandList HideRoot(CommandList commands) {
  for (const auto& cmd : commands) {
    if (cmd->use == "connection-manager") cmd->hidden = true;
  }
  return commands;
}

CommandList ApplyRootCommands(CommandList commands) {
  static const char* const kManaged[] = {
      "managed-postgresql",         "managed-mongodb", "managed-clickhouse", "managed-redis",
      "managed-opensearch",         "managed-mysql",   "managed-greenplum",  "managed-kafka",
      "managed-sharded-postgresql", "managed-airflow", "managed-spark",      "managed-trino"};
  for (const char* word : kManaged) {
    const ServiceRoot* row = FindServiceRoot(word);
    bool present = false;
    for (const auto& cmd : commands) {
      if (framework::CommandName(*cmd) != word) continue;
      present = true;
      if (cmd->aliases.empty()) cmd->aliases = row->aliases;
    }
    if (!present) commands.push_back(BuildServiceRoot(*row));
  }
  return commands;
}

}  // namespace tq::commands::roots
