// Where the hand-written verbs enter the generated private-connection and trunk-connection
// groups: in place of a generated verb of the same name, else next to a neighbour; then the
// group's verbs are put in their fixed order.
#include <mutex>

#include "commands/cic/cic.h"
#include "commands/generated/tree.h"
#include "framework/registry.h"

namespace tq::commands::cic {

namespace {

using framework::CommandList;
using generated::InsertAfterUse;
using generated::InsertBeforeUse;

const std::vector<std::string> kPrivateOrder = {
    "get",    "batch-get",  "list",          "create", "update", "add-labels", "remove-labels",
    "upsert-static-routes", "remove-static-routes", "delete", "move", "list-operations"};
const std::vector<std::string> kTrunkOrder = {
    "get",  "list", "update", "add-labels", "remove-labels", "delete",
    "move", "list-private-connections", "list-public-connections", "list-operations"};

// Each verb not replaced goes before its neighbour, in this order (create before update, the
// others before delete), at the end when the neighbour is missing.
struct Fallback {
  std::string verb;
  kit::Verb (*make)();
  std::string before;
};

CommandList Edit(const CommandList& children, const std::vector<Fallback>& verbs,
                 const std::vector<kit::Verb (*)()>& labels, const std::vector<std::string>& order) {
  std::map<std::string, framework::CommandPtr> replacements;
  for (const Fallback& f : verbs) replacements[f.verb] = kit::Leaf(f.make());
  CommandList edited = generated::ReplaceByName(
      children, replacements, [&](const std::set<std::string>& replaced, CommandList list) {
        for (const Fallback& f : verbs) {
          if (!replaced.contains(f.verb)) list = InsertBeforeUse(list, f.before, {kit::Leaf(f.make())});
        }
        return list;
      });
  CommandList label_nodes;
  for (auto make : labels) label_nodes.push_back(kit::Leaf(make()));
  return framework::ReorderSubCommands(InsertAfterUse(edited, "update", label_nodes), order);
}

}  // namespace

CommandList InjectCustomCommands(CommandList groups) {
  for (const framework::CommandPtr& group : groups) {
    if (group->use == "private-connection") {
      group->sub_commands = Edit(group->sub_commands,
                                 {{"create", PrivateConnectionCreate, "update"},
                                  {"update", PrivateConnectionUpdate, "delete"},
                                  {"upsert-static-routes", UpsertStaticRoutes, "delete"},
                                  {"remove-static-routes", RemoveStaticRoutes, "delete"}},
                                 {PrivateConnectionAddLabels, PrivateConnectionRemoveLabels},
                                 kPrivateOrder);
    } else if (group->use == "trunk-connection") {
      group->sub_commands = Edit(group->sub_commands, {{"update", TrunkConnectionUpdate, "delete"}},
                                 {TrunkConnectionAddLabels, TrunkConnectionRemoveLabels},
                                 kTrunkOrder);
    }
  }
  return groups;
}

void Inject() {
  static std::once_flag once;
  std::call_once(once,
                 [] { framework::NamedExtensionPoint("CIC").Register(InjectCustomCommands); });
}

}  // namespace tq::commands::cic
