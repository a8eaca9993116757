// Where the hand-written verbs enter the generated private-connection and trunk-connection
// groups.
#include <mutex>

#include "commands/cic/cic.h"
#include "commands/cic/splice.h"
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

}  // namespace

CommandList SpliceVerbs(const CommandList& children, const std::vector<Splice>& verbs,
                        const std::vector<kit::Verb (*)()>& after_update,
                        const std::vector<std::string>& order) {
  std::map<std::string, framework::CommandPtr> replacements;
  for (const Splice& s : verbs) replacements[s.verb] = kit::Leaf(s.make());
  CommandList edited = generated::ReplaceByName(
      children, replacements, [&](const std::set<std::string>& replaced, CommandList list) {
        for (const Splice& s : verbs) {
          if (!replaced.contains(s.verb)) list = InsertBeforeUse(list, s.before, {kit::Leaf(s.make())});
        }
        return list;
      });
  CommandList labels;
  for (auto make : after_update) labels.push_back(kit::Leaf(make()));
  return framework::ReorderSubCommands(InsertAfterUse(edited, "update", labels), order);
}

CommandList InjectCustomCommands(CommandList groups) {
  for (const framework::CommandPtr& group : groups) {
    if (group->use == "private-connection") {
      group->sub_commands = SpliceVerbs(group->sub_commands,
                                 {{"create", PrivateConnectionCreate, "update"},
                                  {"update", PrivateConnectionUpdate, "delete"},
                                  {"upsert-static-routes", UpsertStaticRoutes, "delete"},
                                  {"remove-static-routes", RemoveStaticRoutes, "delete"}},
                                 {PrivateConnectionAddLabels, PrivateConnectionRemoveLabels},
                                 kPrivateOrder);
    } else if (group->use == "trunk-connection") {
      group->sub_commands = SpliceVerbs(group->sub_commands, {{"update", TrunkConnectionUpdate, "delete"}},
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
