#include "app/routing.h"

#include <gtest/gtest.h>

#include "app/prune.h"
#include "app/runner.h"
#include "app/test_env.h"

namespace tq::app {
namespace {

using Words = std::vector<std::string>;

struct Case {
  std::string name;
  std::string config;  // the default configuration file; empty: none
  Words args;
  Words want;
  bool legacy;
};

TEST(RoutingTest, Table) {
  const std::string compute_v1 = "services:\n  compute:\n    version: v1\n";
  const std::string cic_v0 = "services:\n  cic:\n    version: v0\n";
  const Case cases[] = {
      {"configured version inserted",
       compute_v1,
       {"compute", "instance", "list"},
       {"compute", "v1", "instance", "list"},
       false},
      {"user's version word kept",
       compute_v1,
       {"compute", "v0", "instance", "list"},
       {"compute", "v0", "instance", "list"},
       true},
      {"default tree v0",
       "",
       {"compute", "instance", "list"},
       {"compute", "instance", "list"},
       true},
      {"default tree v1", "", {"cic", "x"}, {"cic", "x"}, false},
      {"configured v0 over default v1", cic_v0, {"cic", "x"}, {"cic", "v0", "x"}, true},
      {"user wrote v1 under configured v0", cic_v0, {"cic", "v1", "x"}, {"cic", "v1", "x"}, false},
      {"inserted before the flags after the service",
       compute_v1,
       {"--profile", "p", "compute", "--format", "json", "instance", "list"},
       {"--profile", "p", "compute", "v1", "--format", "json", "instance", "list"},
       false},
      {"help is skipped for the walk",
       compute_v1,
       {"help", "compute", "instance"},
       {"help", "compute", "v1", "instance"},
       false},
      {"completion requests are routed",
       compute_v1,
       {"__complete", "compute", ""},
       {"__complete", "compute", "v1", ""},
       false},
      {"help only as first word",
       compute_v1,
       {"compute", "help"},
       {"compute", "v1", "help"},
       false},
      {"alias of a service",
       "services:\n  managed-greenplum:\n    version: v1\n",
       {"gp", "cluster"},
       {"gp", "v1", "cluster"},
       false},
      {"unknown flag swallows the service word",
       compute_v1,
       {"--unknown", "compute", "instance", "list"},
       {"--unknown", "compute", "instance", "list"},
       false},
      {"unknown flag with = does not",
       compute_v1,
       {"--unknown=1", "compute", "instance"},
       {"--unknown=1", "compute", "v1", "instance"},
       false},
      {"words after -- count",
       compute_v1,
       {"--", "compute", "instance"},
       {"--", "compute", "v1", "instance"},
       false},
      {"service word at the end", compute_v1, {"compute"}, {"compute", "v1"}, false},
      {"no service root on the path", compute_v1, {"config", "list"}, {"config", "list"}, false},
      {"version", compute_v1, {"version"}, {"version"}, false},
      {"no arguments", compute_v1, {}, {}, false},
      {"invalid YAML does not stop the run",
       "services: [\n",
       {"compute", "instance"},
       {"compute", "instance"},
       true},
  };
  for (const Case& c : cases) {
    testing::TestEnv t;
    if (!c.config.empty()) t.WriteConfig(c.config);
    t.env.args = c.args;
    framework::CommandPtr root = PublicTreeBuilder()(nullptr, t.env);
    auto routed = ResolveCommandTree(*root, t.env);
    ASSERT_TRUE(routed.ok()) << c.name << ": " << routed.error();
    EXPECT_EQ(routed->args, c.want) << c.name;
    EXPECT_EQ(routed->legacy, c.legacy) << c.name;

    // Building the tree only for a service root gives the same result.
    int builds = 0;
    auto lazy = ResolveCommandTree(
        [&](const std::string& service) {
          ++builds;
          t.env.reached_roots = ReachedRoots({service});
          framework::CommandPtr root = PublicTreeBuilder()(nullptr, t.env);
          t.env.reached_roots = nullptr;
          return root;
        },
        t.env);
    ASSERT_TRUE(lazy.ok()) << c.name << ": " << lazy.error();
    EXPECT_EQ(lazy->args, c.want) << c.name;
    EXPECT_EQ(lazy->legacy, c.legacy) << c.name;
    EXPECT_LE(builds, 1) << c.name;
  }
}

TEST(RoutingTest, TreeBuiltOnlyForServiceRoots) {
  struct Case {
    Words args;
    int builds;
  };
  const Case cases[] = {
      {{"version"}, 0},           {{"--help"}, 0},          {{"help", "config"}, 0},
      {{"compute", "--help"}, 1}, {{"help", "compute"}, 1}, {{"--profile", "p", "gp"}, 1},
  };
  for (const Case& c : cases) {
    testing::TestEnv t;
    t.env.args = c.args;
    int builds = 0;
    auto routed = ResolveCommandTree(
        [&](const std::string&) {
          ++builds;
          return PublicTreeBuilder()(nullptr, t.env);
        },
        t.env);
    ASSERT_TRUE(routed.ok());
    EXPECT_EQ(builds, c.builds) << c.args.front();
  }
}

TEST(RoutingTest, ConfigPathPrecedence) {
  testing::TestEnv t;
  lib::fs::RealFileSystem fs;
  const std::string by_env = t.home / "env.yaml";
  const std::string by_flag = t.home / "flag.yaml";
  ASSERT_FALSE(fs.WriteFile(by_env, "services:\n  compute:\n    version: v1\n", 0600));
  ASSERT_FALSE(fs.WriteFile(by_flag, "services:\n  compute:\n    version: v0\n", 0600));
  t.vars->vars["TQ_CONFIG_PATH"] = by_env;
  framework::CommandPtr root = PublicTreeBuilder()(nullptr, t.env);

  t.env.args = Words{"compute", "instance"};
  auto routed = ResolveCommandTree(*root, t.env);
  ASSERT_TRUE(routed.ok());
  EXPECT_EQ(routed->args, (Words{"compute", "v1", "instance"}));

  // The flag anywhere on the line wins over the variable.
  t.env.args = Words{"compute", "instance", "--config", by_flag};
  routed = ResolveCommandTree(*root, t.env);
  ASSERT_TRUE(routed.ok());
  EXPECT_EQ(routed->args, (Words{"compute", "v0", "instance", "--config", by_flag}));
  EXPECT_TRUE(routed->legacy);
}

TEST(RoutingTest, ParseErrors) {
  testing::TestEnv t;
  framework::CommandPtr root = PublicTreeBuilder()(nullptr, t.env);

  t.env.args = Words{"compute", "--config"};
  auto routed = ResolveCommandTree(*root, t.env);
  ASSERT_FALSE(routed.ok());
  EXPECT_EQ(routed.error().Text().rfind("parse global flags: ", 0), 0u) << routed.error();
  // Also when no tree is needed.
  t.env.args = Words{"version", "--config"};
  routed = ResolveCommandTree([&](const std::string&) { return root; }, t.env);
  ASSERT_FALSE(routed.ok());
  EXPECT_EQ(routed.error().Text().rfind("parse global flags: ", 0), 0u) << routed.error();

  // A value of the wrong kind for a known flag while walking the words.
  t.env.args = Words{"compute", "--debug=maybe", "instance"};
  routed = ResolveCommandTree(*root, t.env);
  ASSERT_FALSE(routed.ok());
  EXPECT_EQ(routed.error().Text().rfind("parse global flags: ", 0), 0u) << routed.error();
}

TEST(RoutingTest, VersionWords) {
  for (const std::string& word : {"v0", "v1", "v2", "v1alpha"}) {
    framework::Command node;
    node.use = word + " <x>";
    EXPECT_TRUE(IsCommandTreeVersion(node)) << word;
  }
  for (const std::string& word : {"vpc", "1", "", "v1beta1", "alpha"}) {
    framework::Command node;
    node.use = word;
    EXPECT_FALSE(IsCommandTreeVersion(node)) << word;
  }
}

}  // namespace
}  // namespace tq::app
