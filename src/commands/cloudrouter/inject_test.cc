// Where the hand-written verbs land in the generated routing-instance group and its final order.
#include <gtest/gtest.h>

#include "commands/cloudrouter/cloudrouter.h"

namespace tq::commands::cloudrouter {
namespace {

using framework::CommandList;
using framework::CommandPtr;

CommandPtr Node(const std::string& use) {
  auto node = std::make_shared<framework::Command>();
  node->use = use;
  node->short_help = "generated";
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

const std::vector<std::string> kGenerated = {
    "get",  "get-by-vpc-network-id", "get-by-cic-private-connection-id", "list", "delete",
    "move", "move-prefix", "update-prefix-mask", "add-private-connection",
    "remove-private-connection", "list-operations"};
const std::vector<std::string> kWant = {
    "get",           "get-by-vpc-network-id", "get-by-cic-private-connection-id",
    "list",          "create",                "update",
    "add-labels",    "remove-labels",         "delete",
    "move",          "upsert-prefixes",       "remove-prefixes",
    "update-networks", "move-prefix",         "update-prefix-mask",
    "add-private-connection", "remove-private-connection", "list-operations"};

TEST(RouterInjectTest, Orders) {
  struct Case {
    std::string name;
    std::vector<std::string> generated;
    std::vector<std::string> want;
  };
  std::vector<std::string> with_create = kGenerated;
  with_create.push_back("create");
  std::vector<std::string> with_other = kGenerated;
  with_other.insert(with_other.begin() + 1, "describe-more");
  std::vector<std::string> with_other_want = kWant;
  with_other_want.push_back("describe-more");
  const std::vector<Case> cases = {
      {"the generated group", kGenerated, kWant},
      {"a generated create is replaced", with_create, kWant},
      {"no anchors: the same order", {"get", "list"},
       {"get", "list", "create", "update", "add-labels", "remove-labels", "upsert-prefixes",
        "remove-prefixes", "update-networks"}},
      {"verbs outside the order follow", with_other, with_other_want},
  };
  for (const Case& c : cases) {
    CommandPtr group = GroupOf("routing-instance", c.generated);
    InjectCustomCommands({group});
    EXPECT_EQ(Verbs(group), c.want) << c.name;
  }
}

TEST(RouterInjectTest, OnlyTheMissingPrefixVerbIsInserted) {
  CommandPtr group = GroupOf("routing-instance", {"upsert-prefixes", "add-private-connection"});
  InjectCustomCommands({group});
  int upserts = 0;
  for (const CommandPtr& child : group->sub_commands) {
    if (framework::CommandName(*child) == "upsert-prefixes") {
      ++upserts;
      EXPECT_NE(child->short_help, "generated");
    }
  }
  EXPECT_EQ(upserts, 1);
}

TEST(RouterInjectTest, OtherGroupsAreLeftAlone) {
  CommandPtr group = GroupOf("zonal-shift", {"list", "update"});
  const CommandList before = group->sub_commands;
  CommandList groups = InjectCustomCommands({group});
  EXPECT_EQ(groups.front(), group);
  EXPECT_EQ(group->sub_commands, before);
}

}  // namespace
}  // namespace tq::commands::cloudrouter
