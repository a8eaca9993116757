#include <gtest/gtest.h>

#include "commands/generated/runner.h"
#include "commands/generated/tree.h"

namespace tq::commands::generated {
namespace {

std::vector<std::string> Verbs(const CommandList& list) {
  std::vector<std::string> out;
  for (const CommandPtr& c : list) out.push_back(framework::CommandName(*c));
  return out;
}

CommandPtr Node(const std::string& use) {
  auto n = std::make_shared<framework::Command>();
  n->use = use;
  return n;
}

CommandList Nodes(const std::vector<std::string>& uses) {
  CommandList out;
  for (const std::string& u : uses) out.push_back(Node(u));
  return out;
}

TEST(TreeTest, CicGroupsVerbsAndTexts) {
  const CommandSet* cic = FindSet("cic", "v1");
  ASSERT_NE(cic, nullptr);
  CommandPtr v1 = SetCommand(*cic);
  EXPECT_EQ(v1->use, "v1");
  EXPECT_EQ(v1->short_help, "Call commands using API version v1");
  EXPECT_EQ(v1->long_help, "Call commands using API version v1");
  EXPECT_EQ(v1->stage, 2);
  EXPECT_EQ(Verbs(v1->sub_commands),
            (std::vector<std::string>{"partner", "point-of-presence", "private-connection",
                                      "public-connection", "trunk-connection",
                                      "trunk-connection-ticket"}));
  const CommandPtr pc = v1->sub_commands[2];
  EXPECT_EQ(pc->short_help, "A set of methods for managing PrivateConnection resources.");
  EXPECT_EQ(pc->long_help, pc->short_help);
  EXPECT_EQ(Verbs(pc->sub_commands),
            (std::vector<std::string>{"get", "list", "delete", "move", "list-operations",
                                      "batch-get"}));
  EXPECT_EQ(pc->sub_commands[0]->use, "get <PRIVATE-CONNECTION-ID>");
  EXPECT_EQ(pc->sub_commands[1]->use, "list <FOLDER-ID>");
  EXPECT_EQ(pc->sub_commands[1]->default_output_format, "summary");
  ASSERT_EQ(pc->sub_commands[1]->default_summary_columns.size(), 3u);
  EXPECT_EQ(pc->sub_commands[1]->default_summary_columns[2].name, "TRUNK CONNECTION ID");
  EXPECT_EQ(pc->sub_commands[1]->default_summary_columns[2].field_template,
            "{{ .TrunkConnectionId }}");
  EXPECT_EQ(pc->sub_commands[5]->use, "batch-get");
  EXPECT_EQ(pc->sub_commands[4]->default_output_format, "summary");
  EXPECT_EQ(pc->sub_commands[2]->default_output_format, "text");

  const CommandPtr partner_list = v1->sub_commands[0]->sub_commands[1];
  EXPECT_EQ(partner_list->use, "list");
  const CommandPtr trunk = v1->sub_commands[4];
  EXPECT_EQ(Verbs(trunk->sub_commands),
            (std::vector<std::string>{"get", "batch-get", "list", "delete",
                                      "list-private-connections", "list-public-connections",
                                      "move", "list-operations"}));
  EXPECT_EQ(trunk->sub_commands[1]->short_help, "");
  EXPECT_EQ(v1->sub_commands[5]->sub_commands[0]->use, "create <FOLDER-ID>");

  // Every build makes new nodes and runners.
  CommandPtr again = SetCommand(*cic);
  EXPECT_NE(again->sub_commands[2], pc);
  EXPECT_NE(again->sub_commands[2]->sub_commands[0]->bind_runner,
            pc->sub_commands[0]->bind_runner);
}

TEST(TreeTest, CloudRouterGroupsVerbsAndTexts) {
  CommandPtr v1 = SetCommand(*FindSet("cloudrouter", "v1"));
  EXPECT_EQ(v1->short_help, "Call commands using API version v1");
  EXPECT_EQ(Verbs(v1->sub_commands), (std::vector<std::string>{"routing-instance", "zonal-shift"}));
  const CommandPtr ri = v1->sub_commands[0];
  EXPECT_EQ(ri->short_help, "A set of methods for managing RoutingInstance resources.");
  EXPECT_EQ(Verbs(ri->sub_commands),
            (std::vector<std::string>{"get", "get-by-vpc-network-id",
                                      "get-by-cic-private-connection-id", "list",
                                      "add-private-connection", "remove-private-connection",
                                      "delete", "move", "list-operations", "move-prefix",
                                      "update-prefix-mask"}));
  EXPECT_EQ(ri->sub_commands[2]->use,
            "get-by-cic-private-connection-id <CIC-PRIVATE-CONNECTION-ID>");
  EXPECT_EQ(ri->sub_commands[3]->default_summary_columns.size(), 4u);
  EXPECT_EQ(ri->sub_commands[10]->short_help, ri->sub_commands[5]->short_help);
  EXPECT_EQ(ri->sub_commands[10]->long_help, ri->sub_commands[5]->long_help);
  const CommandPtr zs = v1->sub_commands[1];
  EXPECT_EQ(zs->short_help, "Manages zonal shift for routing instances.");
  EXPECT_EQ(zs->sub_commands[0]->use, "disable-routing-instances <ZONE-ID>");
  EXPECT_EQ(zs->sub_commands[2]->use, "list-disabled-routing-instances");
  EXPECT_EQ(zs->sub_commands[2]->default_output_format, "summary");
  EXPECT_EQ(zs->sub_commands[0]->default_output_format, "text");

  CommandPtr v2 = SetCommand(*FindSet("cloudrouter", "v2"));
  EXPECT_EQ(v2->short_help, "Call commands using API version v2");
  EXPECT_EQ(Verbs(v2->sub_commands), (std::vector<std::string>{"peering", "routing-instance"}));
  EXPECT_EQ(v2->sub_commands[0]->short_help, "A set of methods for managing peering resources.");
  EXPECT_EQ(Verbs(v2->sub_commands[0]->sub_commands),
            (std::vector<std::string>{"get", "list", "create", "update", "delete", "move",
                                      "list-operations"}));
  EXPECT_EQ(v2->sub_commands[0]->sub_commands[2]->use, "create <FOLDER-ID>");
  const CommandPtr ri2 = v2->sub_commands[1];
  EXPECT_EQ(ri2->short_help, "A set of methods for managing routing instance resources.");
  EXPECT_EQ(Verbs(ri2->sub_commands),
            (std::vector<std::string>{"get", "list", "list-peerings", "create", "update",
                                      "delete", "move", "list-operations"}));
  const CommandPtr peerings = ri2->sub_commands[2];
  EXPECT_EQ(peerings->use, "list-peerings <ROUTING-INSTANCE-ID>");
  EXPECT_EQ(peerings->default_output_format, "summary");
  EXPECT_TRUE(peerings->default_summary_columns.empty());
  EXPECT_EQ(ri2->sub_commands[4]->long_help, "Updates the specified routing instance.");
}

TEST(TreeTest, RequestFlagsShownOnlyOnChangingVerbs) {
  struct Case {
    const char* rpc;
    bool shown;
  };
  for (const Case& c : std::vector<Case>{{"Get", false},
                                         {"List", false},
                                         {"ListOperations", false},
                                         {"BatchGet", false},
                                         {"Delete", false},
                                         {"Move", true},
                                         {"Create", true},
                                         {"Revoke", true}}) {
    cmdspec::Verb v;
    v.set_rpc(c.rpc);
    EXPECT_EQ(ShowsRequestFlags(v), c.shown) << c.rpc;
  }
}

TEST(TreeTest, Names) {
  EXPECT_EQ(KebabOfCamel("TrunkConnectionTicket"), "trunk-connection-ticket");
  EXPECT_EQ(KebabOfCamel("ListOperations"), "list-operations");
  EXPECT_EQ(Placeholder("point_of_presence_id"), "<POINT-OF-PRESENCE-ID>");
}

TEST(TreeTest, EditOperations) {
  const CommandList base = Nodes({"get", "list", "delete <ID>", "move"});

  // Replacement keeps the position; the fallback sees what was replaced.
  CommandPtr update = Node("update <X>");
  std::set<std::string> seen;
  CommandList replaced = ReplaceByName(
      base, {{"delete", Node("delete <NAME>")}, {"create", Node("create")}},
      [&](const std::set<std::string>& r, CommandList list) {
        seen = r;
        return InsertBeforeUse(list, "delete", {update});
      });
  EXPECT_EQ(Verbs(replaced), (std::vector<std::string>{"get", "list", "update", "delete", "move"}));
  EXPECT_EQ(replaced[3]->use, "delete <NAME>");
  EXPECT_EQ(seen, (std::set<std::string>{"delete"}));

  struct Case {
    const char* what;
    CommandList result;
    std::vector<std::string> want;
  };
  const CommandList two = Nodes({"a", "b"});
  for (const Case& c : std::vector<Case>{
           {"before", InsertBeforeUse(base, "list", two), {"get", "a", "b", "list", "delete", "move"}},
           {"after", InsertAfterUse(base, "list", two), {"get", "list", "a", "b", "delete", "move"}},
           {"after last", InsertAfterUse(base, "move", two), {"get", "list", "delete", "move", "a", "b"}},
           {"before missing", InsertBeforeUse(base, "x", two), {"get", "list", "delete", "move", "a", "b"}},
           {"after missing", InsertAfterUse(base, "x", two), {"get", "list", "delete", "move", "a", "b"}},
           {"reorder", framework::ReorderSubCommands(base, {"move", "x", "get"}),
            {"move", "get", "list", "delete"}},
       }) {
    EXPECT_EQ(Verbs(c.result), c.want) << c.what;
  }

  CommandList tree = Nodes({"tools", "get", "list", "delete"});
  CommandList nested = Nest(tree, "tools", {"list", "delete", "missing"});
  EXPECT_EQ(Verbs(nested), (std::vector<std::string>{"tools", "get"}));
  EXPECT_EQ(Verbs(nested[0]->sub_commands), (std::vector<std::string>{"list", "delete"}));

  AddAliases(base, "list", {"ls"});
  Hide(base, "move");
  EXPECT_EQ(base[1]->aliases, (std::vector<std::string>{"ls"}));
  EXPECT_TRUE(base[3]->hidden);
  EXPECT_FALSE(base[0]->hidden);
}

}  // namespace
}  // namespace tq::commands::generated
