#include "app/runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/test_env.h"

namespace tq::app {
namespace {

using Words = std::vector<std::string>;

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome RunTq(testing::TestEnv& t, Words args) {
  t.env.args = std::move(args);
  int code = Run(t.env, PublicTreeBuilder());
  return {code, t.out.str(), t.err.str()};
}

constexpr char kVersionLine[] = "Tarvon Rozuz CLI 1.52.0 linux/amd64\n";

TEST(RunTest, Table) {
  struct Case {
    std::string name;
    Words args;
    int code;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"version", {"version"}, 0, kVersionLine, ""},
      {"--version alone runs version", {"--version"}, 0, kVersionLine, ""},
      {"semantic", {"version", "--semantic"}, 0, "1.52.0\n", ""},
      {"syntax 2 runs", {"--syntax", "2", "version"}, 0, kVersionLine, ""},
      {"syntax 1",
       {"--syntax", "1", "compute", "instance", "list"},
       1,
       "",
       "ERROR: this binary only supports CLI syntax 2. For legacy syntax use the main tq CLI.\n"},
      {"syntax 3", {"--syntax", "3", "version"}, 1, "", "ERROR: --syntax must be 1 or 2\n"},
      {"unknown command",
       {"vpc", "foo"},
       1,
       "",
       "ERROR: execute command: Unknown command 'foo'\nSee 'tq vpc -h' for help and "
       "examples.\n"},
      {"routing failure",
       {"version", "--config"},
       1,
       "",
       "ERROR: initialize failed: parse global flags: flag needs an argument: --config\n\n"},
      {"global parameters failure",
       {"--jq", "a", "--query", "b", "version"},
       1,
       "",
       "ERROR: initialize failed: flags '--jq' and '--query' cannot be used together\n\n"},
      {"mistyped service root",
       {"comput"},
       1,
       "",
       "ERROR: execute command: Unknown command 'comput'\nSee 'tq -h' for help and examples.\n"},
      {"version takes no arguments",
       {"version", "x"},
       1,
       "",
       "ERROR: execute command: unknown command \"x\" for \"tq version\"\n\nUsage: tq version\n"
       "For detailed information on this command and its flags, run: tq version --help\n"},
  };
  for (const Case& c : cases) {
    testing::TestEnv t;
    Outcome got = RunTq(t, c.args);
    EXPECT_EQ(got.code, c.code) << c.name;
    EXPECT_EQ(got.out, c.out) << c.name;
    EXPECT_EQ(got.err, c.err) << c.name;
  }
}

TEST(RunTest, RoutingChangesTheEnvironment) {
  testing::TestEnv t;
  t.WriteConfig("services:\n  compute:\n    version: v1\n");
  Outcome got = RunTq(t, {"compute", "instance"});
  EXPECT_EQ(got.code, 1);
  // The version word was inserted (this build has no v1 tree of compute yet).
  EXPECT_EQ(*t.env.args, (Words{"compute", "v1", "instance"}));
  EXPECT_FALSE(t.env.legacy_public_cli);

  testing::TestEnv older;
  RunTq(older, {"compute", "--help"});
  EXPECT_TRUE(older.env.legacy_public_cli);
}

TEST(RunTest, BrokenConfigurationFile) {
  const std::string broken = "profiles: [\n";
  // Outside the older tree the failure waits for the first request for the SDK.
  {
    testing::TestEnv t;
    t.WriteConfig(broken);
    Outcome got = RunTq(t, {"version"});
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.out, kVersionLine);
  }
  // In the older tree it is reported at once.
  {
    testing::TestEnv t;
    t.WriteConfig(broken);
    Outcome got = RunTq(t, {"compute", "instance", "list"});
    EXPECT_EQ(got.code, 1);
    EXPECT_EQ(got.out, "");
    const std::string path = t.env.ConfigPath();
    EXPECT_EQ(got.err, "ERROR: failed to initialize SDK: failed to load config file\n"
                       "failed to load config from path " +
                           path + "\nconfig file '" + path +
                           "' parse failed: yaml: line 2: end of sequence flow not found\n");
  }
  // Help does not need the configuration.
  {
    testing::TestEnv t;
    t.WriteConfig(broken);
    Outcome got = RunTq(t, {"compute", "--help"});
    EXPECT_EQ(got.code, 0) << got.err;
    EXPECT_NE(got.out.find("Usage:\n  tq compute <group|command>"), std::string::npos) << got.out;
  }
}

TEST(RunTest, AgentRequestsGoToTheAgent) {
  testing::TestEnv t;
  std::istringstream in(R"({"version":1,"action":"discover","command":["compute","nope"]})");
  t.env.in = &in;
  Outcome got = RunTq(t, {"--agent"});
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.out,
            R"({"version":1,"ok":false,"error":{"code":"UNSUPPORTED_COMMAND","message":"unknown )"
            R"(command segment; discover its parent to list available commands","path":)"
            R"("/command/1","next_action":"discover","retryable":false}})"
            "\n");
  EXPECT_EQ(got.err, "");
}

TEST(RunTest, DebugPrintsTheClientTraceId) {
  testing::TestEnv t;
  Outcome got = RunTq(t, {"compute", "--debug", "foo"});
  EXPECT_EQ(got.code, 1);
  EXPECT_NE(got.err.find("\n\nx-client-trace-id: "), std::string::npos) << got.err;
  EXPECT_NE(got.err.find("\nUse x-client-trace-id for investigation of issues in cloud support\n"),
            std::string::npos)
      << got.err;
}

TEST(RunTest, InitialiseError) {
  EXPECT_EQ(InitialiseError(lib::errors::New("boom")), "ERROR: initialize failed: boom\n");
}

}  // namespace
}  // namespace tq::app
