#include "config/global_params.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/flag_set.h"

namespace tq::config {
namespace {

lib::errors::Result<GlobalParams> Parse(std::vector<std::string> args,
                                        std::map<std::string, std::string> env = {},
                                        bool legacy = false) {
  RunEnvironment run{std::move(args),
                     [env](const std::string& name) {
                       auto it = env.find(name);
                       return it == env.end() ? std::string() : it->second;
                     },
                     legacy};
  return NewGlobalParams(run);
}

TEST(GlobalParamsTest, EnvironmentValues) {
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    std::function<void(const GlobalParams&)> check;
  };
  const std::vector<Case> cases = {
      {{{"TQ_DEBUG", "false"}}, {}, [](auto& p) { EXPECT_FALSE(p.debug); }},
      {{{"TQ_DEBUG", "0"}}, {}, [](auto& p) { EXPECT_TRUE(p.debug); }},
      {{{"TQ_DEBUG", "FALSE"}}, {}, [](auto& p) { EXPECT_TRUE(p.debug); }},
      {{{"TQ_DEBUG", ""}}, {}, [](auto& p) { EXPECT_FALSE(p.debug); }},
      {{{"TQ_RETRY", "abc"}}, {}, [](auto& p) { EXPECT_EQ(p.retry, 5); }},
      {{{"TQ_RETRY", "0"}}, {}, [](auto& p) { EXPECT_EQ(p.retry, 0); }},
      {{{"TQ_RETRY", "0"}}, {"--retry", "3"}, [](auto& p) { EXPECT_EQ(p.retry, 3); }},
      {{}, {"--retry", "-1"}, [](auto& p) { EXPECT_EQ(p.retry, -1); }},
      {{{"TQ_FOLDER_ID", "a"}, {"TQ_CLOUDSHELL_FOLDER_ID", "b"}},
       {},
       [](auto& p) { EXPECT_EQ(p.folder_id, "b"); }},
      {{{"TQ_FOLDER_ID", "a"}, {"TQ_CLOUDSHELL_FOLDER_ID", "b"}},
       {"--folder-id", "c"},
       [](auto& p) { EXPECT_EQ(p.folder_id, "c"); }},
      {{{"TQ_CLI_SYNTAX", "  2 "}}, {}, [](auto& p) { EXPECT_EQ(p.syntax_flag, "2"); }},
      {{{"TQ_CLI_SYNTAX", "3"}}, {}, [](auto& p) { EXPECT_EQ(p.syntax_flag, ""); }},
      {{{"TQ_CLI_AUTO_PROMPT", " Partial "}},
       {},
       [](auto& p) { EXPECT_EQ(p.cli_auto_prompt, "partial"); }},
      {{}, {"--cli-auto-prompt"}, [](auto& p) { EXPECT_EQ(p.cli_auto_prompt, "on"); }},
      {{{"TQ_HEADERS", "a: 1,b: x y"}},
       {},
       [](auto& p) {
         EXPECT_EQ(p.additional_headers, (std::vector<std::string>{"a: 1", "b: x y"}));
       }},
      {{{"TQ_FEATURE_FLAGS", "x,,y"}},
       {},
       [](auto& p) {
         EXPECT_EQ(p.feature_flags, (std::vector<std::string>{"x", "", "y"}));
       }},
      {{{"TQ_FEATURE_FLAGS", "x"}},
       {"--feature-flag", "a,b", "-H", "h: 1"},
       [](auto& p) {
         EXPECT_EQ(p.feature_flags, (std::vector<std::string>{"a", "b"}));
         EXPECT_EQ(p.additional_headers, (std::vector<std::string>{"h: 1"}));
       }},
      {{{"TQ_DISABLE_UPDATE", "false"}, {"TQ_CLI_INITIALIZATION_SILENCE", "1"}},
       {},
       [](auto& p) { EXPECT_TRUE(p.user_disabled_update); }},
      {{{"TQ_TEST_X_CLIENT_TRACE_ID", "fixed"}},
       {},
       [](auto& p) { EXPECT_EQ(p.trace_id, "fixed"); }},
      {{{"TQ_CONFIG_PATH", "/env.yaml"}},
       {"--config-path", "/flag.yaml"},
       [](auto& p) { EXPECT_EQ(p.config_path, "/flag.yaml"); }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    auto p = Parse(cases[i].args, cases[i].env);
    ASSERT_TRUE(p.ok()) << p.error();
    cases[i].check(*p);
  }
}

TEST(GlobalParamsTest, TraceIdsAreFreshUUIDs) {
  auto a = Parse({});
  auto b = Parse({});
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->trace_id.size(), 36u);
  EXPECT_NE(a->trace_id, b->trace_id);
}

TEST(GlobalParamsTest, OverridesAndPositionalWords) {
  RunEnvironment run{{"--endpoint", "compute=localhost:5000", "compute", "instance", "list"},
                     [](const std::string&) { return std::string(); }};
  auto p = NewGlobalParams(run);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->endpoint_overrides, (std::vector<std::string>{"compute=localhost:5000"}));
  EXPECT_EQ(p->args_without_flags, (std::vector<std::string>{"compute", "instance", "list"}));
  EXPECT_EQ(run.args, (std::vector<std::string>{"compute", "instance", "list"}));
  EXPECT_FALSE(p->legacy_endpoint_set);

  auto plain = Parse({"--endpoint", "host:443", "x"});
  ASSERT_TRUE(plain.ok());
  EXPECT_TRUE(plain->endpoint_overrides.empty());
  EXPECT_EQ(plain->public_endpoint, "host:443");
  EXPECT_TRUE(plain->legacy_endpoint_set);

  auto unknown = Parse({"compute", "instance", "get", "--name", "x", "--help"});
  ASSERT_TRUE(unknown.ok());
  EXPECT_EQ(unknown->args_without_flags, (std::vector<std::string>{"compute", "instance", "get"}));
  EXPECT_TRUE(unknown->help);

  auto maintenance = Parse({"maintenance", "--help"});
  ASSERT_TRUE(maintenance.ok());
  EXPECT_FALSE(maintenance->help);
  EXPECT_TRUE(Parse({"maintenance", "--help"}, {}, true)->help);
}

TEST(ExtractEndpointOverridesTest, Table) {
  struct Case {
    std::vector<std::string> args, rest, overrides;
  };
  const std::vector<Case> cases = {
      {{"--endpoint=compute=h:1", "a"}, {"a"}, {"compute=h:1"}},
      {{"--endpoint", "compute.v1=h:1,insecure"}, {}, {"compute.v1=h:1,insecure"}},
      {{"--endpoint", "=x"}, {"--endpoint", "=x"}, {}},
      {{"--endpoint", "https://h/?a=b"}, {"--endpoint", "https://h/?a=b"}, {}},
      {{"--", "--endpoint", "a=b"}, {"--"}, {"a=b"}},
      {{"--endpoint"}, {"--endpoint"}, {}},
  };
  for (const Case& c : cases) {
    auto [rest, overrides] = ExtractEndpointOverrides(c.args);
    EXPECT_EQ(rest, c.rest);
    EXPECT_EQ(overrides, c.overrides);
  }
}

TEST(GlobalParamsTest, Failures) {
  auto both = Parse({"--jq", ".a", "--query", ".b"});
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(both.error().Text(), "flags '--jq' and '--query' cannot be used together");
  EXPECT_TRUE(Parse({"--jq", ".a"}, {{"TQ_QUERY", ".b"}}).ok());
  EXPECT_TRUE(Parse({"--jq", ".a", "--query", ""}).ok());

  auto retry = Parse({"--retry", "abc"});
  ASSERT_FALSE(retry.ok());
  EXPECT_EQ(retry.error().Text().rfind("parse global flags: ", 0), 0u) << retry.error();
  EXPECT_FALSE(Parse({"--profile"}).ok());
}

TEST(GlobalParamsTest, TimeoutMustReadAsADuration) {
  struct Case {
    std::vector<std::string> args;
    std::string want_timeout;  // when the parse succeeds
    std::string want_error;    // "" when it must succeed
  };
  const Case cases[] = {
      {{"--timeout", "30s"}, "30s", ""},
      {{"--timeout=1m30s", "version"}, "1m30s", ""},
      {{"--timeout", ""}, "", ""},
      {{"--timeout", "abc"},
       "",
       "parse global flags: invalid argument \"abc\" for \"--timeout\" flag: time: invalid "
       "duration \"abc\""},
      {{"version", "--timeout=10"},
       "",
       "parse global flags: invalid argument \"10\" for \"--timeout\" flag: time: missing unit "
       "in duration \"10\""},
  };
  for (const Case& c : cases) {
    auto p = Parse(c.args);
    if (c.want_error.empty()) {
      ASSERT_TRUE(p.ok()) << c.args[0] << ": " << p.error();
      EXPECT_EQ(p->timeout, c.want_timeout);
    } else {
      ASSERT_FALSE(p.ok()) << c.args[0];
      EXPECT_EQ(p.error().Text(), c.want_error);
    }
  }
  // The environment's text is taken as it stands; the flag still wins over it.
  auto env = Parse({}, {{"TQ_TIMEOUT", "5s"}});
  ASSERT_TRUE(env.ok());
  EXPECT_EQ(env->timeout, "5s");
  auto both = Parse({"--timeout", "7s"}, {{"TQ_TIMEOUT", "5s"}});
  ASSERT_TRUE(both.ok());
  EXPECT_EQ(both->timeout, "7s");

  GlobalParams p;
  cli::FlagSet flags("x");
  BindGlobalFlagsFor(p, flags);
  EXPECT_EQ(flags.Lookup("timeout")->value->Type(), "string");
}

TEST(GlobalParamsTest, OlderTree) {
  auto p = Parse({"--token", "oauth", "--jq", ".x", "--insecure"},
                 {{"TQ_IAM_TOKEN", "iam"}, {"TQ_TOKEN", "ignored"}}, true);
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->oauth_token, "oauth");
  EXPECT_EQ(p->iam_token, "iam");
  EXPECT_TRUE(p->legacy_token_set);
  EXPECT_TRUE(p->legacy_jq_set);
  EXPECT_TRUE(p->insecure);
  auto with_switch = Parse({"--i-solemnly-swear-that-i-am-up-to-no-good", "--token", "flag"},
                           {{"TQ_TOKEN", "env"}}, true);
  EXPECT_EQ(with_switch->oauth_token, "flag");
}

TEST(GlobalFlagsTest, HelpOrderAndFormatText) {
  GlobalParams p;
  cli::FlagSet flags("x");
  flags.SetSortFlags(false);
  BindGlobalFlagsFor(p, flags);
  std::vector<std::string> names;
  flags.VisitAll([&](cli::Flag& f) { names.push_back(f.name); });
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names.front(), "config");
  EXPECT_EQ(names[names.size() - 3], "help");
  EXPECT_EQ(names[names.size() - 2], "jq");
  EXPECT_EQ(names.back(), "endpoint");
  EXPECT_EQ(flags.Lookup("format")->usage,
            "Set the output format: text, yaml, json, table, summary || summary[name, "
            "instance.id, instance.disks[0].size].");
  EXPECT_TRUE(flags.Lookup("plaintext")->hidden);

  GlobalParams old;
  old.legacy_public_cli = true;
  cli::FlagSet old_flags("y");
  BindGlobalFlagsFor(old, old_flags);
  EXPECT_EQ(old_flags.Lookup("format")->usage,
            "Set the output format: text (default), yaml, json, json-rest.");
  EXPECT_EQ(old_flags.Lookup("token")->usage, "Set the OAuth token to use.");
}

TEST(PositionalArgIndicesTest, Table) {
  struct Case {
    std::vector<std::string> args;
    std::vector<int> want;
    bool exact;
  };
  const std::vector<Case> cases = {
      {{"compute", "instance", "get", "--name", "x", "--help"}, {0, 1, 2, 4}, false},
      {{"config", "set", "token", "--", "--x"}, {0, 1, 2, 4}, true},
      {{"a", "--profile", "p", "b", "--debug", "c"}, {0, 3, 5}, true},
      {{"a", "--profile=p", "-h", "", "-"}, {0, 3, 4}, true},
      {{"a", "--profile"}, {0}, false},
      {{"-Hname: v", "a", "-H", "x: y", "b"}, {1, 4}, true},
      {{"-hH", "x", "a"}, {2}, true},
      {{"-H"}, {}, false},
      {{"-z", "a"}, {1}, false},
      {{"--", "--", "a"}, {1, 2}, true},
  };
  for (const Case& c : cases) {
    auto [indices, exact] = PositionalArgIndices(c.args);
    EXPECT_EQ(indices, c.want) << c.args.front();
    EXPECT_EQ(exact, c.exact) << c.args.front();
  }
}

TEST(GlobalParamsTest, ValidateAndHelpOrCompletion) {
  GlobalParams p;
  p.output_format = "json";
  EXPECT_FALSE(p.Validate());
  p.output_format = "json-rest";
  EXPECT_EQ(p.Validate().Text(), "unknown output format 'json-rest'");
  EXPECT_FALSE(p.IsHelpOrCompletion());
  p.args_without_flags = {"__complete", "x"};
  EXPECT_TRUE(p.IsHelpOrCompletion());
}

TEST(GlobalFlagsTest, ActiveSlotBindsTheRunsRecord) {
  GlobalParams run;
  SetActiveGlobalParamsForFlagBind(&run);
  cli::FlagSet flags("root");
  BindGlobalFlags(flags);
  ASSERT_TRUE(flags.Set("folder-id", "f").ok());
  EXPECT_EQ(run.folder_id, "f");
  ClearActiveGlobalParamsForFlagBind();
  cli::FlagSet other("root2");
  BindGlobalFlags(other);
  ASSERT_TRUE(other.Set("folder-id", "g").ok());
  EXPECT_EQ(run.folder_id, "f");
}

}  // namespace
}  // namespace tq::config
