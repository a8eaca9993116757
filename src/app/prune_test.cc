#include "app/prune.h"

#include <gtest/gtest.h>

#include "app/runner.h"
#include "app/test_env.h"

namespace tq::app {
namespace {

using Words = std::vector<std::string>;

TEST(PruneTest, KeepsWhatTheCommandLineReaches) {
  testing::TestEnv t;
  const framework::CommandPtr full = PublicTreeBuilder()(nullptr, t.env);
  const size_t fixed = [&] {
    size_t n = 0;
    for (const auto& child : full->sub_commands) n += child->main_command_tree.empty() ? 1 : 0;
    return n;
  }();
  ASSERT_GT(full->sub_commands.size(), fixed + 50);

  struct Case {
    Words positional;
    size_t children;   // 0: all of them
    std::string kept;  // the service root that stays, if any
  };
  const Case cases[] = {
      {{"compute", "instance"}, fixed + 1, "compute"},
      {{"gp", "cluster"}, fixed + 1, "managed-greenplum"},
      {{"version"}, fixed, ""},
      {{"help", "compute"}, 0, ""},
      {{"__complete", "compute"}, 0, ""},
      {{"completion", "bash"}, 0, ""},
      {{"commandTree"}, 0, ""},
      {{"comput"}, 0, ""},
      {{}, 0, ""},
  };
  for (const Case& c : cases) {
    framework::CommandPtr root = PublicTreeBuilder()(nullptr, t.env);
    PruneUnreachedRoots(*root, c.positional);
    const std::string name = c.positional.empty() ? "(none)" : c.positional.front();
    EXPECT_EQ(root->sub_commands.size(), c.children ? c.children : full->sub_commands.size())
        << name;
    if (!c.kept.empty()) {
      bool found = false;
      for (const auto& child : root->sub_commands)
        found |= framework::CommandName(*child) == c.kept;
      EXPECT_TRUE(found) << name;
    }
    // The fixed children always stay, in their order.
    Words fixed_names;
    for (const auto& child : root->sub_commands) {
      if (child->main_command_tree.empty()) fixed_names.push_back(framework::CommandName(*child));
    }
    EXPECT_EQ(fixed_names.size(), fixed) << name;
  }
}

TEST(PruneTest, NamesServiceRoot) {
  EXPECT_TRUE(NamesServiceRoot("compute"));
  EXPECT_TRUE(NamesServiceRoot("gp"));
  EXPECT_FALSE(NamesServiceRoot("version"));
  EXPECT_FALSE(NamesServiceRoot("v1"));
}

}  // namespace
}  // namespace tq::app
