// Where the hand-written verbs enter the generated routing-instance group of v1.
#include <mutex>

#include "commands/cic/splice.h"
#include "commands/cloudrouter/cloudrouter.h"
#include "framework/registry.h"

namespace tq::commands::cloudrouter {

namespace {

const std::vector<std::string> kOrder = {
    "get",           "get-by-vpc-network-id", "get-by-cic-private-connection-id",
    "list",          "create",                "update",
    "add-labels",    "remove-labels",         "delete",
    "move",          "upsert-prefixes",       "remove-prefixes",
    "update-networks", "move-prefix",         "update-prefix-mask",
    "add-private-connection", "remove-private-connection", "list-operations"};

}  // namespace

framework::CommandList InjectCustomCommands(framework::CommandList groups) {
  for (const framework::CommandPtr& group : groups) {
    if (group->use != "routing-instance") continue;
    group->sub_commands = cic::SpliceVerbs(group->sub_commands,
                                           {{"create", Create, "update"},
                                            {"update", Update, "delete"},
                                            {"upsert-prefixes", UpsertPrefixes, "add-private-connection"},
                                            {"remove-prefixes", RemovePrefixes, "add-private-connection"},
                                            {"update-networks", UpdateNetworks, "delete"}},
                                           {AddLabels, RemoveLabels}, kOrder);
  }
  return groups;
}

void Inject() {
  static std::once_flag once;
  std::call_once(
      once, [] { framework::NamedExtensionPoint("RozuzRouter").Register(InjectCustomCommands); });
}

}  // namespace tq::commands::cloudrouter
