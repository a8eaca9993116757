#include "framework/command.h"

#include <gtest/gtest.h>

#include "framework/clierrors.h"
#include "framework/test_tree.h"
#include "lib/errors/client_error.h"
#include "lib/errors/sdk_errors.h"
#include "lib/errors/status_error.h"

namespace tq::framework {
namespace {

using testing::Env;
using testing::FakeRunner;
using testing::MakeTree;

struct RunOutput {
  Error err;
  std::string out;
  std::string err_text;
};

RunOutput Execute(Env& env, testing::Tree& tree, std::vector<std::string> args) {
  auto [node, err] = tree.root->ExecuteC(Context::Background(), args);
  return {err, env.out.str(), env.err.str()};
}

// A page of a list.
class Page : public IteratorResultLike {
 public:
  Page(std::vector<Value> items, std::string token) : items_(items), token_(token) {}
  std::vector<Value> GetItems() const override { return items_; }
  std::string GetNextPageToken() const override { return token_; }

 private:
  std::vector<Value> items_;
  std::string token_;
};

TEST(PipelineTest, GroupWithUnknownWordFailsAndWithoutWordsShowsHelp) {
  Env env;
  auto tree = MakeTree(&env.deps);
  RunOutput r = Execute(env, tree, {"compute", "foo"});
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Text(),
            "execute command: Unknown command 'foo'\nSee 'tq compute -h' for help and examples.");
  auto client = lib::errors::As<lib::errors::ClientError>(r.err);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->messages().size(), 1u);
  EXPECT_FALSE(NeedTraceIDs(r.err));
  EXPECT_EQ(r.out, "");

  Env env2;
  auto tree2 = MakeTree(&env2.deps);
  RunOutput ok = Execute(env2, tree2, {"compute"});
  EXPECT_FALSE(ok.err) << ok.err;
  EXPECT_TRUE(ok.out.starts_with("Manage Tarvon Ruzavaz Izoza resources\n\nUsage:\n")) << ok.out;
}

TEST(PipelineTest, PrintsResultsAsEncoded) {
  auto metadata = std::make_shared<OperationMetadata>();
  metadata->id = "op1";
  struct Case {
    const char* name;
    Value result;
    bool print_metadata;
    std::string want;
  };
  const Case cases[] = {
      {"nothing", Value(), false, ""},
      {"plain", Value(std::string("a: 1")), false, "a: 1\n"},
      {"page with token",
       Value(std::shared_ptr<const IteratorResultLike>(
           std::make_shared<Page>(std::vector<Value>{std::string("x"), std::string("y")}, "T1"))),
       false, "x\ny\n\nNext page token: T1"},
      {"page without token",
       Value(std::shared_ptr<const IteratorResultLike>(
           std::make_shared<Page>(std::vector<Value>{std::string("x")}, ""))),
       false, "x\n"},
      {"operation with response", Value(OperationResult{metadata, std::string("resp")}), false,
       "resp\n"},
      {"operation without response", Value(OperationResult{metadata, Value()}), false, "id: op1\n"},
      {"print metadata first", Value(OperationResult{metadata, std::string("resp")}), true,
       "id: op1\n\nresp\n"},
      {"print metadata twice", Value(OperationResult{metadata, Value()}), true,
       "id: op1\n\nid: op1\n"},
  };
  for (const Case& c : cases) {
    Env env;
    env.deps.print_metadata = c.print_metadata;
    auto tree = MakeTree(&env.deps);
    tree.get->result = c.result;
    RunOutput r = Execute(env, tree, {"compute", "instance", "get", "i1"});
    EXPECT_FALSE(r.err) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.want) << c.name;
    EXPECT_EQ(tree.get->last_args, std::vector<std::string>{"i1"}) << c.name;
    EXPECT_EQ(env.deps.prepare_calls, 1) << c.name;
  }
}

TEST(PipelineTest, FailuresAfterRunWriteNothing) {
  Env env;
  auto tree = MakeTree(&env.deps);
  tree.get->result = std::string("value");
  env.deps.filter = [](const Context&, const Value&) -> Result<Value> {
    return lib::errors::New("invalid jq");
  };
  RunOutput r = Execute(env, tree, {"compute", "instance", "get"});
  EXPECT_EQ(r.err.Text(), "execute command: filter output: invalid jq");
  EXPECT_EQ(r.out, "");

  Env env2;
  auto tree2 = MakeTree(&env2.deps);
  tree2.get->result = 42;  // nothing encodes an int
  RunOutput r2 = Execute(env2, tree2, {"compute", "instance", "get"});
  EXPECT_TRUE(r2.err.Text().starts_with("execute command: encode response: object encode failed"))
      << r2.err;
  EXPECT_EQ(r2.out, "");
}

// A stream whose writes fail, as a closed pipe does.
class FailingBuf : public std::streambuf {
 protected:
  int overflow(int) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(PipelineTest, OutputWriteFailureIsAClientError) {
  FailingBuf buf;
  std::ostream broken(&buf);
  std::ostringstream err;
  lib::fs::MemFileSystem fs;
  lib::clock::FakeClock clock;
  BasicDependencies deps(broken, err, fs, clock);
  auto tree = MakeTree(&deps);
  tree.get->result = std::string("value");
  auto [node, failure] = tree.root->ExecuteC(Context::Background(), {"compute", "instance", "get"});
  auto client = lib::errors::As<lib::errors::ClientError>(failure);
  ASSERT_NE(client, nullptr) << failure;
  ASSERT_GE(client->messages().size(), 2u);
  EXPECT_EQ(client->messages()[0], "output write failed");
}

TEST(PipelineTest, RunnerFailuresAreWrapped) {
  using lib::errors::NewStatusError;
  using lib::errors::StatusCode;
  struct Case {
    const char* name;
    Error failure;
    std::string want;
    bool need_ids;
  };
  const Case cases[] = {
      {"remote call", NewStatusError(StatusCode::kNotFound, "no such instance"),
       "execute command: run command: rpc error: code = NotFound desc = no such instance", true},
      {"client error", Newf("bad name"), "execute command: run command: bad name", false},
      {"folder hint", NewStatusError(StatusCode::kInvalidArgument, "folder_id is invalid"),
       "execute command: run command: rpc error: code = InvalidArgument desc = folder_id is "
       "invalid\nMake sure that you pass valid folder-id flag or set it to the active profile\n"
       "Set property using: tq config set folder-id\n",
       true},
      {"endpoint missing",
       lib::errors::Errorf("list: %w", lib::errors::Make<lib::errors::EndpointNotFoundError>(
                                           "tarvon.rozuz.compute.v1.InstanceService.Get")),
       "execute command: endpoint not available: Service "
       "'tarvon.rozuz.compute.v1.InstanceService' required for this command group, but it is "
       "not available in your Rozuz region.",
       false},
  };
  for (const Case& c : cases) {
    Env env;
    auto tree = MakeTree(&env.deps);
    tree.get->error = c.failure;
    RunOutput r = Execute(env, tree, {"compute", "instance", "get"});
    EXPECT_EQ(r.err.Text(), c.want) << c.name;
    EXPECT_EQ(NeedTraceIDs(r.err), c.need_ids) << c.name;
  }
}

TEST(PipelineTest, PrepareCommandIsSkippedWhenInheritedFromAbove) {
  Env env;
  auto tree = MakeTree(&env.deps);
  tree.compute->no_prepare_command = true;
  RunOutput r = Execute(env, tree, {"compute", "instance", "get"});
  EXPECT_FALSE(r.err) << r.err;
  EXPECT_EQ(env.deps.prepare_calls, 0);
  EXPECT_EQ(tree.get->runs, 1);

  Env env2;
  auto tree2 = MakeTree(&env2.deps);
  env2.deps.prepare = [](const Context&) { return lib::errors::New("resolve active folder ID"); };
  RunOutput r2 = Execute(env2, tree2, {"compute", "instance", "get"});
  EXPECT_EQ(r2.err.Text(), "execute command: resolve active folder ID");
  EXPECT_EQ(tree2.get->runs, 0);
}

TEST(PipelineTest, ArgumentCheckFailureCarriesUsage) {
  Env env;
  auto tree = MakeTree(&env.deps);
  RunOutput r = Execute(env, tree, {"compute", "instance", "get", "a", "b"});
  auto client = lib::errors::As<lib::errors::ClientError>(r.err);
  ASSERT_NE(client, nullptr) << r.err;
  ASSERT_EQ(client->messages().size(), 1u);
  EXPECT_EQ(client->messages()[0],
            "accepts at most 1 arg(s), received 2\n\nUsage: tq compute instance get "
            "<INSTANCE-NAME>|<INSTANCE-ID>\nFor detailed information on this command and its "
            "flags, run: tq compute instance get --help");
  EXPECT_EQ(tree.get->runs, 0);
}

TEST(PipelineTest, FlagsLoadRunsAfterParsing) {
  Env env;
  auto tree = MakeTree(&env.deps);
  std::string seen;
  auto runner = tree.list;
  runner->load = [&seen, &tree]() -> Error {
    seen = tree.root->ParserCommand(Context::Background())
               ->Find({"compute", "instance", "list"})
               .command->Flags()
               .Lookup("filter")
               ->value->String();
    return {};
  };
  RunOutput r = Execute(env, tree, {"compute", "instance", "list", "--filter", "name=x"});
  EXPECT_FALSE(r.err) << r.err;
  EXPECT_EQ(seen, "name=x");
}

TEST(ConversionTest, UnreleasedChildrenAreLeftOutAndConversionIsCached) {
  Env env;
  auto tree = MakeTree(&env.deps);
  auto secret = testing::Leaf("secret", "Not yet", std::make_shared<FakeRunner>());
  secret->unreleased = true;
  tree.compute->sub_commands.push_back(secret);
  auto first = tree.root->ParserCommand(Context::Background());
  auto second = tree.root->ParserCommand(Context::Background());
  EXPECT_EQ(first, second);
  auto [ran, err] = tree.root->ExecuteC(Context::Background(), {"compute", "instance", "get"});
  EXPECT_FALSE(err) << err;
  EXPECT_EQ(ran->ParserCommand(Context::Background())->CommandPath(), "tq compute instance get");
  EXPECT_EQ(tree.root->ParserCommand(Context::Background()), first);
  int help_commands = 0;
  for (const auto& c : first->Commands()) help_commands += c->Name() == "help";
  EXPECT_EQ(help_commands, 1);
  env.out.str("");
  RunOutput r = Execute(env, tree, {"compute", "secret"});
  EXPECT_EQ(r.err.Text(),
            "execute command: Unknown command 'secret'\nSee 'tq compute -h' for help and "
            "examples.");
  int help_commands_after_second_run = 0;
  for (const auto& c : first->Commands()) help_commands_after_second_run += c->Name() == "help";
  EXPECT_EQ(help_commands_after_second_run, 1);
}

TEST(ConversionTest, InheritsDeprecationAndSwitches) {
  Env env;
  auto tree = MakeTree(&env.deps);
  tree.compute->deprecation_message = "compute is going away";
  tree.compute->no_init_service = true;
  tree.root->ParserCommand(Context::Background());
  const CommandPtr& instance = tree.compute->sub_commands[1];
  EXPECT_EQ(instance->deprecation_message, "compute is going away");
  EXPECT_TRUE(instance->sub_commands[0]->no_init_service);
  EXPECT_EQ(instance->sub_commands[0]->deps, &env.deps);
}

TEST(ConversionTest, RunnerWithFlagBinderIsAProgrammingError) {
  Env env;
  auto tree = MakeTree(&env.deps);
  tree.compute->sub_commands[1]->sub_commands[0]->flag_binder = [](cli::FlagSet&) {};
  EXPECT_DEATH(tree.root->ParserCommand(Context::Background()),
               "panic: BindRunner cannot be set alongside FlagBinder");
}

TEST(DeprecationTest, WarnsOncePerDayPerPath) {
  Env env;
  auto tree = MakeTree(&env.deps);
  tree.compute->deprecation_message = "use v1";
  const std::string warning =
      "WARNING: use v1\nYou can turn off this warning by setting env "
      "TQ_CLI_DEPRECATION_WARNING=false\n";
  auto run = [&](std::vector<std::string> args) {
    env.err.str("");
    auto fresh = MakeTree(&env.deps);
    fresh.compute->deprecation_message = "use v1";
    auto [node, err] = fresh.root->ExecuteC(Context::Background(), args);
    EXPECT_FALSE(err) << err;
    return env.err.str();
  };
  EXPECT_EQ(run({"compute", "instance", "get"}), warning);
  EXPECT_EQ(run({"compute", "instance", "get"}), "");
  EXPECT_EQ(run({"compute", "instance", "list"}), warning);  // another path
  auto cache = env.fs.ReadFile("/home/u/.config/tarvon-rozuz/.last_deprecation_warnings.json");
  ASSERT_TRUE(cache.ok());
  EXPECT_EQ(*cache,
            "{\"timestamps\":{\"tq compute instance get\":\"2023-11-14T22:13:20Z\","
            "\"tq compute instance list\":\"2023-11-14T22:13:20Z\"}}");
  env.clock.Advance(std::chrono::hours(24));
  EXPECT_EQ(run({"compute", "instance", "get"}), "");  // exactly 24 hours: not yet
  env.clock.Advance(std::chrono::seconds(1));
  EXPECT_EQ(run({"compute", "instance", "get"}), warning);

  env.deps.env["TQ_CLI_DEPRECATION_WARNING"] = "False";
  env.clock.Advance(std::chrono::hours(25));
  EXPECT_EQ(run({"compute", "instance", "get"}), warning);
  env.deps.env["TQ_CLI_DEPRECATION_WARNING"] = "false";
  env.clock.Advance(std::chrono::hours(25));
  EXPECT_EQ(run({"compute", "instance", "get"}), "");
}

TEST(DeprecationTest, BrokenCacheStillWarns) {
  Env env;
  ASSERT_FALSE(env.fs.MkdirAll("/home/u/.config/tarvon-rozuz", 0755));
  ASSERT_FALSE(env.fs.WriteFile("/home/u/.config/tarvon-rozuz/.last_deprecation_warnings.json",
                                "{not json", 0600));
  auto tree = MakeTree(&env.deps);
  tree.compute->deprecation_message = "old";
  auto [node, err] = tree.root->ExecuteC(Context::Background(), {"compute", "instance", "get"});
  EXPECT_FALSE(err) << err;
  EXPECT_TRUE(env.err.str().starts_with("WARNING: old\n"));
}

TEST(TreeEditTest, MarkLegacyCommandTrees) {
  struct Case {
    std::string main;
    std::vector<std::pair<std::string, std::string>> want;  // use -> short
  };
  const Case cases[] = {
      {"v1", {{"v0", "(legacy command tree) T"}, {"v1", "T"}, {"v1alpha", "T"}, {"x", "T"}}},
      {"v2",
       {{"v0", "(legacy command tree) T"},
        {"v1", "(legacy command tree) T"},
        {"v1alpha", "T"},
        {"x", "T"}}},
      {"v1alpha", {{"v0", "T"}, {"v1", "T"}, {"v1alpha", "T"}, {"x", "T"}}},
  };
  for (const Case& c : cases) {
    Command root;
    root.main_command_tree = c.main;
    for (const char* use : {"v0", "v1", "v1alpha", "x"})
      root.sub_commands.push_back(testing::Node(use, "T"));
    root.MarkLegacyCommandTrees();
    root.MarkLegacyCommandTrees();  // applying twice changes nothing
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(root.sub_commands[i]->short_help, c.want[i].second)
          << c.main << " " << c.want[i].first;
    }
  }
}

TEST(TreeEditTest, CommandTreeNumber) {
  EXPECT_EQ(CommandTreeNumber("v0"), 0u);
  EXPECT_EQ(CommandTreeNumber("v12 more"), 12u);
  EXPECT_EQ(CommandTreeNumber("v1alpha"), std::nullopt);
  EXPECT_EQ(CommandTreeNumber("v"), std::nullopt);
  EXPECT_EQ(CommandTreeNumber("x1"), std::nullopt);
}

TEST(TreeEditTest, ReorderSubCommands) {
  CommandList in = {testing::Node("a x", ""), testing::Node("b", ""), testing::Node("c", "")};
  CommandList out = ReorderSubCommands(in, {"b", "x", "a"});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], in[1]);
  EXPECT_EQ(out[1], in[0]);
  EXPECT_EQ(out[2], in[2]);
  EXPECT_EQ(ReorderSubCommands(in, {}), in);
}

}  // namespace
}  // namespace tq::framework
