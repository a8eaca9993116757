// Where the hand-written verbs land in the generated groups and the order the groups end in.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/cic/cic.h"

namespace tq::commands::cic {
namespace {

using framework::CommandList;
using framework::CommandPtr;

CommandPtr Node(const std::string& use, const std::string& short_help = "generated") {
  auto node = std::make_shared<framework::Command>();
  node->use = use;
  node->short_help = short_help;
  return node;
}

CommandPtr GroupOf(const std::string& use, const std::vector<std::string>& verbs) {
  CommandPtr group = Node(use);
  for (const std::string& verb : verbs) group->sub_commands.push_back(Node(verb + " <X>"));
  return group;
}

std::vector<std::string> Verbs(const CommandPtr& group) {
  std::vector<std::string> out;
  for (const CommandPtr& child : group->sub_commands) out.push_back(framework::CommandName(*child));
  return out;
}

const std::vector<std::string> kPrivateGenerated = {"get",  "list", "delete",
                                                     "move", "list-operations", "batch-get"};
const std::vector<std::string> kPrivateWant = {
    "get",        "batch-get",     "list",   "create", "update", "add-labels", "remove-labels",
    "upsert-static-routes", "remove-static-routes", "delete", "move", "list-operations"};
const std::vector<std::string> kTrunkGenerated = {
    "get",  "batch-get", "list", "delete", "list-private-connections", "list-public-connections",
    "move", "list-operations"};
const std::vector<std::string> kTrunkWant = {
    "get",  "list", "update", "add-labels", "remove-labels", "delete",
    "move", "list-private-connections", "list-public-connections", "list-operations",
    "batch-get"};

TEST(InjectTest, VerbOrders) {
  struct Case {
    std::string name;
    std::string group;
    std::vector<std::string> generated;
    std::vector<std::string> want;
  };
  std::vector<std::string> private_with_update = kPrivateGenerated;
  private_with_update.insert(private_with_update.begin() + 2, "update");
  std::vector<std::string> private_without_delete = {"get", "list", "batch-get"};
  const std::vector<Case> cases = {
      {"private connections", "private-connection", kPrivateGenerated, kPrivateWant},
      {"a generated update is replaced", "private-connection", private_with_update, kPrivateWant},
      {"no delete: the same order", "private-connection", private_without_delete,
       {"get", "batch-get", "list", "create", "update", "add-labels", "remove-labels",
        "upsert-static-routes", "remove-static-routes"}},
      {"trunk connections", "trunk-connection", kTrunkGenerated, kTrunkWant},
  };
  for (const Case& c : cases) {
    CommandList groups = {GroupOf(c.group, c.generated)};
    EXPECT_EQ(Verbs(InjectCustomCommands(groups).front()), c.want) << c.name;
  }
}

TEST(InjectTest, GeneratedVerbsOfTheSameNameAreReplaced) {
  CommandPtr group = GroupOf("private-connection", {"get", "create", "update", "delete",
                                                    "upsert-static-routes", "remove-static-routes"});
  InjectCustomCommands({group});
  for (const CommandPtr& child : group->sub_commands) {
    const std::string verb = framework::CommandName(*child);
    if (verb == "get" || verb == "delete") {
      EXPECT_EQ(child->short_help, "generated") << verb;
    } else {
      EXPECT_NE(child->short_help, "generated") << verb;
      EXPECT_NE(child->bind_runner, nullptr) << verb;
    }
  }
  EXPECT_EQ(Verbs(group), (std::vector<std::string>{"get", "create", "update", "add-labels",
                                                    "remove-labels", "upsert-static-routes",
                                                    "remove-static-routes", "delete"}));
  CommandPtr trunk = GroupOf("trunk-connection", {"get", "update", "delete"});
  InjectCustomCommands({trunk});
  EXPECT_EQ(trunk->sub_commands[1]->short_help,
            "Modify configuration or attributes of a trunk connection.");
  EXPECT_EQ(trunk->sub_commands.size(), 5u);
}

TEST(InjectTest, OtherGroupsAreLeftAlone) {
  for (const std::string use :
       {"partner", "point-of-presence", "public-connection", "trunk-connection-ticket",
        "Private-connection"}) {
    CommandPtr group = GroupOf(use, {"list", "get", "update", "delete"});
    const CommandList before = group->sub_commands;
    CommandList groups = InjectCustomCommands({group});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.front(), group) << use;
    EXPECT_EQ(group->sub_commands, before) << use;
  }
}

TEST(InjectTest, EveryBuildMakesItsOwnNodes) {
  CommandPtr a = GroupOf("private-connection", kPrivateGenerated);
  CommandPtr b = GroupOf("private-connection", kPrivateGenerated);
  InjectCustomCommands({a, b});
  for (size_t i = 0; i < a->sub_commands.size(); ++i) {
    const std::string verb = framework::CommandName(*a->sub_commands[i]);
    if (std::find(kPrivateGenerated.begin(), kPrivateGenerated.end(), verb) !=
        kPrivateGenerated.end()) {
      continue;
    }
    EXPECT_NE(a->sub_commands[i], b->sub_commands[i]) << verb;
    EXPECT_NE(a->sub_commands[i]->bind_runner, b->sub_commands[i]->bind_runner) << verb;
  }
}

}  // namespace
}  // namespace tq::commands::cic
