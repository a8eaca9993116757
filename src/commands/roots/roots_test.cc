#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "commands/roots/public_tq.h"
#include "commands/roots/service_roots.h"
#include "framework/golden.h"
#include "framework/help.h"
#include "framework/registry.h"
#include "framework/test_tree.h"

namespace tq::commands::roots {
namespace {

using framework::Command;
using framework::CommandList;
using framework::CommandPtr;
using framework::Context;
using framework::testing::Env;

CommandPtr Group(std::string use, CommandList children = {}) {
  auto c = std::make_shared<Command>();
  c->use = std::move(use);
  c->short_help = "Manage " + c->use;
  c->sub_commands = std::move(children);
  return c;
}

CommandPtr LeafNode(std::string use) {
  auto c = Group(std::move(use));
  c->bind_runner = std::make_shared<framework::testing::FakeRunner>();
  return c;
}

// What the command packages would add; registered once for the whole test program.
void RegisterTestCommands() {
  static std::once_flag once;
  std::call_once(once, [] {
    TreeInjections("managed-postgresql", "v0").Inject([](CommandList list) {
      list.push_back(Group("cluster", {LeafNode("list")}));
      return list;
    });
    RegisterGeneratedGroup("baremetal", "v1alpha", [] {
      return Group("v1alpha", {Group("server", {LeafNode("get")}), Group("image")});
    });
    RegisterGeneratedGroup("halvard", "v1", [] {
      return Group("v1", {Group("waf"), Group("match-list"), Group("security-profile")});
    });
    framework::NamedExtensionPoint("Adviser").Register([](CommandList list) {
      list.push_back(LeafNode("custom-list"));
      return list;
    });
  });
}

FixedChildren WithGlobals() {
  FixedChildren fixed;
  fixed.global_flags = framework::testing::BindGlobals;
  return fixed;
}

std::vector<std::string> Names(const CommandList& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(framework::CommandName(*c));
  return out;
}

const Command& Child(const Command& node, std::string_view name) {
  for (const auto& c : node.sub_commands) {
    if (framework::CommandName(*c) == name) return *c;
  }
  ADD_FAILURE() << "no child " << name;
  static Command none;
  return none;
}

TEST(ServiceRootsTest, TableShape) {
  const auto& roots = ServiceRoots();
  ASSERT_EQ(roots.size(), 53u);
  std::map<std::string, int> defaults;
  std::set<std::string> words;
  for (const ServiceRoot& r : roots) {
    ++defaults[r.main_tree];
    EXPECT_TRUE(words.insert(r.word).second) << r.word;
    bool has_main = false;
    for (const VersionTree& t : r.trees) has_main |= t.version == r.main_tree;
    EXPECT_TRUE(has_main) << r.word;
  }
  EXPECT_EQ(defaults["v0"], 44);
  EXPECT_EQ(defaults["v1"], 8);
  EXPECT_EQ(defaults["v1alpha"], 1);
  EXPECT_EQ(roots.front().word, "adviser");
  EXPECT_EQ(roots.back().word, "managed-zonalshift");
  EXPECT_EQ(
      FindServiceRoot("managed-greenplum")->aliases,
      (std::vector<std::string>{"greenplum", "gp", "managed-cloudberry", "cloudberry", "cb"}));
}

TEST(PublicTQTest, RootChildrenInOrder) {
  RegisterTestCommands();
  CommandPtr root = NewPublicTQ(nullptr, {});
  std::vector<std::string> want;
  for (const ServiceRoot& r : ServiceRoots()) want.push_back(r.word);
  for (const char* fixed :
       {"config", "init", "components", "completion", "auto-prompt", "version", "commandTree"}) {
    want.push_back(fixed);
  }
  EXPECT_EQ(Names(root->sub_commands), want);
  std::vector<std::string> hidden;
  for (const auto& c : root->sub_commands) {
    if (c->hidden) hidden.push_back(framework::CommandName(*c));
  }
  EXPECT_EQ(hidden, (std::vector<std::string>{"connection-manager", "completion", "commandTree"}));
}

TEST(PublicTQTest, VersionTreesAndDefaultCommands) {
  RegisterTestCommands();
  CommandPtr root = NewPublicTQ(nullptr, {});
  const Command& pg = Child(*root, "managed-postgresql");
  EXPECT_EQ(Names(pg.sub_commands), (std::vector<std::string>{"v0", "cluster"}));
  const Command& under_v0 = Child(Child(pg, "v0"), "cluster");
  EXPECT_NE(&under_v0, &Child(pg, "cluster"));  // separate builds

  const Command& bm = Child(*root, "baremetal");
  EXPECT_EQ(Names(bm.sub_commands),
            (std::vector<std::string>{"v0", "v1alpha", "v2", "server", "image"}));
  EXPECT_EQ(Child(bm, "v2").short_help, "(preview) V2 Manage Baremetal resources");
  EXPECT_EQ(Names(Child(*root, "cloudrouter").sub_commands),
            (std::vector<std::string>{"v0", "v1", "v2"}));
  EXPECT_EQ(Names(Child(*root, "billing").sub_commands), (std::vector<std::string>{"v1"}));
  // The extension point reaches the adviser's generated group.
  EXPECT_EQ(Names(Child(*root, "adviser").sub_commands),
            (std::vector<std::string>{"v1", "custom-list"}));
  EXPECT_EQ(Child(Child(*root, "adviser"), "v1").long_help,
            "Manage recommendations for managed database clusters.\nEach recommendation is an "
            "issue detected by regular checks of a cluster.\nRecommendations are available at "
            "the cluster, folder, and cloud levels.");

  const Command& hv = Child(*root, "halvard");
  EXPECT_EQ(Names(hv.sub_commands),
            (std::vector<std::string>{"v0", "v1", "waf", "match-list", "security-profile"}));
  EXPECT_TRUE(Child(hv, "v1").hidden);
  EXPECT_EQ(Child(hv, "waf").short_help, "Manage WAF profiles and rule set descriptors");
  EXPECT_EQ(Child(Child(hv, "v1"), "match-list").long_help, "Manage match lists");
  EXPECT_EQ(Child(hv, "security-profile").short_help, "Manage security-profile");

  // Every build is new.
  CommandPtr again = NewPublicTQ(nullptr, {});
  EXPECT_NE(&Child(*again, "managed-postgresql"), &pg);
  EXPECT_EQ(TreeInjections("managed-postgresql", "v0").size(), 1u);
  EXPECT_EQ(RootInjections("halvard").size(), 1u);
}

TEST(PublicTQTest, LegacyNotesAndMarks) {
  RegisterTestCommands();
  Env env;
  CommandPtr root = NewPublicTQ(&env.deps, WithGlobals());
  EXPECT_EQ(Child(*root, "compute").long_help,
            "Manage Tarvon Ruzavaz Izoza resources\n\nCommand tree v0 is the default. Run `tq "
            "compute <command>` or `tq compute v0 <command>`.");
  EXPECT_EQ(Child(*root, "managed-clickhouse").long_help,
            "Manage ClickHouse clusters, hosts, databases, backups, users and ml-models");
  EXPECT_EQ(Child(*root, "cic").long_help, "Manage Interconnect resources");
  auto parser = root->ParserCommand(Context::Background());
  EXPECT_EQ(parser->Find({"cic", "v0"}).command->spec().short_help,
            "(legacy command tree) Manage Rozuz Interconnect resources");
  EXPECT_EQ(parser->Find({"cb"}).command->Name(), "managed-greenplum");
  EXPECT_EQ(parser->Find({"postgres", "cluster", "list"}).command->CommandPath(),
            "tq managed-postgresql cluster list");
}

TEST(PublicTQTest, FixedChildrenArgumentChecks) {
  RegisterTestCommands();
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  const Case cases[] = {
      {{"completion", "bash", "x"}, "accepts 1 arg(s), received 2"},
      {{"version", "x"}, "unknown command \"x\" for \"tq version\""},
      {{"init", "x"}, "unknown command \"x\" for \"tq init\""},
      {{"commandTree", "x"}, "unknown command \"x\" for \"tq commandTree\""},
  };
  for (const Case& c : cases) {
    Env env;
    CommandPtr root = NewPublicTQ(&env.deps, WithGlobals());
    auto [node, err] = root->ExecuteC(Context::Background(), c.args);
    ASSERT_TRUE(err) << c.args[0];
    EXPECT_TRUE(err.Text().starts_with("execute command: " + c.first_line + "\n\nUsage: "))
        << err.Text();
  }
}

TEST(PublicTQTest, HelpGoldens) {
  RegisterTestCommands();
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{}, std::vector<std::string>{"compute"}}) {
    for (int width : {0, 80, 120}) {
      Env env;
      CommandPtr root = NewPublicTQ(&env.deps, WithGlobals());
      auto parser = root->ParserCommand(Context::Background());
      auto help = framework::NewHelp(parser.get(), &env.deps, width);
      parser->SetHelpCommand(framework::MakeHelpCommand(parser.get(), help));
      parser->InitDefaultHelpCmd();
      const std::string name = words.empty() ? "tq" : "tq_" + words[0];
      framework::testing::ExpectGolden(name + "_help_" + std::to_string(width) + ".txt",
                                       help->HelpText(*parser->Find(words).command));
    }
  }
}

TEST(PublicTQTest, CommandTreePrinter) {
  RegisterTestCommands();
  Env env;
  CommandPtr root = NewPublicTQ(&env.deps, WithGlobals());
  auto [node, err] = root->ExecuteC(Context::Background(), {"commandTree"});
  ASSERT_FALSE(err) << err;
  const std::string tree = env.out.str();
  EXPECT_NE(tree.find("managed-greenplum|greenplum|gp|managed-cloudberry|cloudberry|cb:"),
            std::string::npos);
  framework::testing::ExpectGolden("tq_command_tree_short.yaml", tree);
}

TEST(ExtensionPointTest, ApplyAndValidate) {
  framework::ExtensionPoint point;
  EXPECT_FALSE(point.Validate("X"));
  CommandList input = {Group("a")};
  EXPECT_EQ(point.Apply(input), input);  // nothing registered: the same list
  point.Register([](CommandList list) {
    list.push_back(Group("b"));
    return list;
  });
  point.BeginBuild();
  EXPECT_EQ(point.Validate("X").Text(), "CLI extension point X was registered but not applied");
  EXPECT_EQ(Names(point.Apply(input)), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(point.Validate("X"));
}

}  // namespace
}  // namespace tq::commands::roots
