// Requests answered by Serve in this process over a small test tree: reading and validation,
// resolution, discover, describe with its schemas, the command-line input and the in-process
// run with its data and metadata.
#include "agent/serve.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validator.hpp>

#include "agent/resolve.h"
#include "agent/run.h"
#include "agent/test_host.h"
#include "lib/errors/request_ids.h"
#include "lib/errors/status_error.h"
#include "schema/pool.h"

namespace tq::agent {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::FnLeaf;
using testing::FnRunner;
using testing::Host;
using testing::ServeRequest;

json Parse(const Answer& a) {
  EXPECT_TRUE(!a.out.empty() && a.out.back() == '\n') << a.out;
  EXPECT_EQ(a.out.find('\n'), a.out.size() - 1) << "one line: " << a.out;
  return json::parse(a.out);
}

// A failure's code, path and message.
struct Failure {
  std::string code;
  std::string path;
  std::string message;
};

Failure FailureOf(const Answer& a) {
  json doc = Parse(a);
  EXPECT_EQ(a.code, 1) << a.out;
  EXPECT_EQ(doc.at("ok"), false) << a.out;
  const json& e = doc.at("error");
  return {e.at("code"), e.value("path", ""), e.at("message")};
}

TEST(ServeTest, MalformedAndInvalidRequests) {
  struct Case {
    std::string request;
    Failure want;
  };
  const std::string kDoc = "expected a single valid JSON document";
  const Case cases[] = {
      {"", {"INVALID_REQUEST", "", kDoc}},
      {"{\"version\":1} {}", {"INVALID_REQUEST", "", kDoc}},
      {"{\"version\":1,", {"INVALID_REQUEST", "", kDoc}},
      {R"({"version":1,"action":"discover","action":"run"})", {"INVALID_REQUEST", "/action", kDoc}},
      {R"({"version":1,"Action":"discover"})", {"UNKNOWN_FIELD", "/Action", "unknown field"}},
      {R"({"version":"1","action":"discover"})",
       {"INVALID_REQUEST", "/version", "invalid value at /version"}},
      {R"({"version":1.0,"action":"discover"})",
       {"INVALID_REQUEST", "/version", "invalid value at /version"}},
      {R"({"version":1,"action":"discover","command":["compute",2]})",
       {"INVALID_REQUEST", "/command/1", "invalid value at /command/1"}},
      {R"({"action":"discover"})", {"INVALID_REQUEST", "/version", "version is required"}},
      // A null document is an empty request.
      {" null ", {"INVALID_REQUEST", "/version", "version is required"}},
      {"[]", {"INVALID_REQUEST", "", "invalid value at "}},
      {R"({"version":2,"action":"discover"})",
       {"UNSUPPORTED_VERSION", "/version", "supported protocol version is 1"}},
      {R"({"version":1,"action":"list"})",
       {"INVALID_REQUEST", "/action", "expected discover, describe or run"}},
      {R"({"version":1,"action":"run","timeout_ms":0})",
       {"INVALID_REQUEST", "/timeout_ms", "expected 1 to 86400000 milliseconds"}},
      {R"({"version":1,"action":"run","timeout_ms":86400001})",
       {"INVALID_REQUEST", "/timeout_ms", "expected 1 to 86400000 milliseconds"}},
      {R"({"version":1,"action":"discover","profile":"p"})",
       {"INVALID_REQUEST", "", "input, profile and timeout_ms apply only to run"}},
      {R"({"version":1,"action":"describe","timeout_ms":5})",
       {"INVALID_REQUEST", "", "input, profile and timeout_ms apply only to run"}},
      {R"({"version":1,"action":"discover","command":["Compute"]})",
       {"UNSUPPORTED_COMMAND", "/command/0",
        "unknown command segment; discover its parent to list available commands"}},
      {R"({"version":1,"action":"discover","command":["compute","nope","x"]})",
       {"UNSUPPORTED_COMMAND", "/command/1",
        "unknown command segment; discover its parent to list available commands"}},
      {R"({"version":1,"action":"discover","command":["commandTree"]})",
       {"UNSUPPORTED_COMMAND", "/command/0",
        "unknown command segment; discover its parent to list available commands"}},
      {R"({"version":1,"action":"run","command":["compute"]})",
       {"UNSUPPORTED_COMMAND", "/command", "select a runnable child with discover"}},
  };
  for (const Case& c : cases) {
    Host host;
    Failure got = FailureOf(ServeRequest(host, c.request));
    EXPECT_EQ(got.code, c.want.code) << c.request;
    EXPECT_EQ(got.path, c.want.path) << c.request;
    EXPECT_EQ(got.message, c.want.message) << c.request;
  }
  Host host;
  Failure extra = FailureOf(ServeRequest(host, "{}", {"--agent", "x"}));
  EXPECT_EQ(extra.message, "--agent takes one JSON request on stdin and no additional arguments");
  EXPECT_TRUE(host.run_args.empty());
  Failure endless = FailureOf(ServeRequest(host, std::string((64 << 20) + 1, ' ')));
  EXPECT_EQ(endless.code, "INVALID_REQUEST");
  EXPECT_EQ(endless.message, "read standard input: input is too large (over 64 MiB)");
}

TEST(ServeTest, TheFailureDocument) {
  Host host;
  Answer a = ServeRequest(host, R"({"version":1,"action":"<&>"})");
  EXPECT_EQ(a.code, 1);
  EXPECT_EQ(a.out,
            R"({"version":1,"ok":false,"error":{"code":"INVALID_REQUEST","message":"expected )"
            R"(discover, describe or run","path":"/action","next_action":"correct_input",)"
            R"("retryable":false}})"
            "\n");
}

TEST(ServeTest, Discover) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {{}, {"compute", "config", "version"}},
      {{"compute"}, {"disk", "instance", "v0", "zone"}},
      {{"compute", "instances"}, {"create", "get", "list"}},
      {{"compute", "instance", "get"}, {}},
  };
  for (const Case& c : cases) {
    Host host;
    Answer a = ServeRequest(
        host, json{{"version", 1}, {"action", "discover"}, {"command", c.words}}.dump());
    EXPECT_EQ(a.code, 0) << a.out;
    json doc = Parse(a);
    EXPECT_EQ(doc.at("data").at("commands"), json(c.commands)) << a.out;
    EXPECT_FALSE(doc.contains("meta"));
  }
}

TEST(ServeTest, SameNamedGroupsAreMerged) {
  Host host;
  host.extend = [](framework::Command& root) {
    auto again = framework::testing::Node("compute", "Hand-written compute commands");
    auto extra = framework::testing::Node("instance", "More instance commands");
    extra->sub_commands = {FnLeaf("ssh", std::make_shared<FnRunner>(nullptr)),
                           FnLeaf("list", std::make_shared<FnRunner>(nullptr))};
    again->sub_commands = {extra};
    root.sub_commands.push_back(again);
  };
  json doc = Parse(
      ServeRequest(host, R"({"version":1,"action":"describe","command":["compute","instance"]})"));
  EXPECT_EQ(doc["data"]["commands"], json({"create", "get", "list", "ssh"}));
  EXPECT_EQ(doc["data"]["description"], "Manage instances");
  EXPECT_EQ(doc["data"]["command"], json({"compute", "instance"}));
}

TEST(ResolveTest, AliasesAndCanonicalWords) {
  framework::testing::Env e;
  framework::testing::Tree t = framework::testing::MakeTree(&e.deps);
  // A sibling whose alias is another sibling's name loses to that name.
  auto other = framework::testing::Node("disks", "Other");
  other->aliases = {"disk"};
  t.compute->sub_commands.push_back(other);
  auto r = Resolve(t.root, {"compute", "instances", "get"});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->canonical, (std::vector<std::string>{"compute", "instance", "get"}));
  r = Resolve(t.root, {"compute", "disk"});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->path.back()->short_help, "Manage disks");
  r = Resolve(t.root, {});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->path.size(), 1u);
  EXPECT_TRUE(r->canonical.empty());
}

TEST(ResolveTest, LegacyPath) {
  auto node = [](std::string use, std::string tree = "") {
    auto n = framework::testing::Node(std::move(use), "");
    n->main_command_tree = std::move(tree);
    return n;
  };
  auto root = node("tq");
  struct Case {
    Path path;
    bool legacy;
  };
  const Case cases[] = {
      {{root}, false},
      {{root, node("config")}, false},
      {{root, node("baremetal", "v1alpha"), node("v0"), node("x")}, true},
      {{root, node("baremetal", "v1alpha"), node("v1alpha"), node("x")}, false},
      {{root, node("compute", "v0"), node("instance")}, true},
      {{root, node("compute", "v0"), node("v1"), node("instance")}, false},
      {{root, node("compute", "v1"), node("v0")}, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(LegacyPath(cases[i].path), cases[i].legacy) << i;
  }
}

void CompileSchema(const json& doc, valijson::Schema* schema) {
  valijson::SchemaParser parser;
  valijson::adapters::NlohmannJsonAdapter adapter(doc);
  parser.populateSchema(adapter, *schema);
}

bool Valid(const valijson::Schema& schema, const json& instance) {
  valijson::Validator validator;
  valijson::adapters::NlohmannJsonAdapter adapter(instance);
  return validator.validate(schema, adapter, nullptr);
}

TEST(ServeTest, DescribeOfALeafCarriesItsInputSchema) {
  Host host;
  Answer a = ServeRequest(
      host, R"({"version":1,"action":"describe","command":["compute","instance","create"]})");
  ASSERT_EQ(a.code, 0) << a.out;
  json data = Parse(a).at("data");
  EXPECT_EQ(data["runnable"], true);
  EXPECT_EQ(data["usage"], "create");
  EXPECT_EQ(data["output_schema"], json::object());
  EXPECT_FALSE(data.contains("requires_interaction"));
  const json& flags = data["input_schema"]["properties"]["flags"]["properties"];
  // Global flags minus those the agent manages and hidden ones, then the command's own.
  for (const char* name : {"region", "folder-id", "debug", "name", "memory", "cores", "labels"}) {
    EXPECT_TRUE(flags.contains(name)) << name;
  }
  for (const char* name : {"format", "profile", "help", "config"}) {
    EXPECT_FALSE(flags.contains(name)) << name;
  }
  EXPECT_EQ(flags["memory"]["oneOf"][0], json({{"type", json({"string", "integer"})}}));
  EXPECT_EQ(flags["name"]["oneOf"][0], json({{"type", "string"}}));
  EXPECT_EQ(flags["debug"]["description"], "Debug logging.");

  valijson::Schema schema;
  CompileSchema(data["input_schema"], &schema);
  EXPECT_TRUE(Valid(schema, json::parse(R"({"args":["a"],"flags":{"memory":5,"cores":["1","2"],
      "debug":true,"labels":"a=b"},"stdin":"x"})")));
  EXPECT_TRUE(Valid(schema, json::object()));
  EXPECT_FALSE(Valid(schema, json::parse(R"({"flags":{"format":"json"}})")));
  EXPECT_FALSE(Valid(schema, json::parse(R"({"extra":1})")));
  EXPECT_FALSE(Valid(schema, json::parse(R"({"flags":{"memory":{"a":1}}})")));
  EXPECT_FALSE(Valid(schema, json::parse(R"({"args":[1]})")));
}

TEST(ServeTest, DescribeOfAGroupAndOfAnInteractiveCommand) {
  Host host;
  host.extend = [](framework::Command& root) {
    auto init = std::make_shared<FnRunner>(nullptr);
    init->interactive = true;
    root.sub_commands.push_back(FnLeaf("init", init));
  };
  json group =
      Parse(ServeRequest(host, R"({"version":1,"action":"describe","command":["compute"]})"));
  EXPECT_EQ(group["data"]["runnable"], false);
  EXPECT_FALSE(group["data"].contains("input_schema"));
  json init = Parse(ServeRequest(host, R"({"version":1,"action":"describe","command":["init"]})"));
  EXPECT_EQ(init["data"]["requires_interaction"], true);

  Answer run = ServeRequest(host, R"({"version":1,"action":"run","command":["init"]})");
  json doc = Parse(run);
  EXPECT_EQ(doc["error"]["code"], "INTERACTION_REQUIRED");
  EXPECT_EQ(doc["error"]["message"], "this command requires an interactive terminal");
  EXPECT_EQ(doc["error"]["next_action"], "run_interactively");
  EXPECT_TRUE(host.run_args.empty());
}

// A host whose "compute instance create" records its arguments and returns `result`.
struct RunFixture {
  Host host;
  std::shared_ptr<FnRunner> runner;
  std::vector<std::string> seen_args;
  // The command's flags as the run parsed them.
  int64_t memory = 0;
  std::string name;
  std::vector<std::string> cores;
  bool preemptible = false;
  std::string region;

  explicit RunFixture(FnRunner::RunFn run) {
    runner = std::make_shared<FnRunner>(
        [this, run](framework::Dependencies* deps, const std::vector<std::string>& args) {
          seen_args = args;
          return run(deps, args);
        });
    runner->binders.push_back([this](cli::FlagSet& f) {
      f.Int64VarP(&memory, "memory", "", 0, "Memory.");
      f.StringVarP(&name, "name", "", "", "Name.");
      f.StringSliceVarP(&cores, "cores", "", {}, "Cores.");
      f.BoolVarP(&preemptible, "preemptible", "", false, "Preemptible.");
      f.StringVarP(&region, "region", "", "", "A region of its own.");
    });
    host.extend = [this](framework::Command& root) {
      auto tool = framework::testing::Node("tool", "Tools");
      auto raw = FnLeaf("raw", runner);
      raw->disable_flag_parsing = true;
      tool->sub_commands = {FnLeaf("run", runner), raw};
      root.sub_commands.push_back(tool);
    };
  }

  Answer Run(const std::string& input, const std::string& extra = "") {
    return ServeRequest(host, R"({"version":1,"action":"run","command":["tool","run"])" + extra +
                                  (input.empty() ? "" : ",\"input\":" + input) + "}");
  }
};

lib::errors::Result<framework::Value> Nothing(framework::Dependencies*,
                                              const std::vector<std::string>&) {
  return framework::Value();
}

TEST(RunTest, CommandLineInputBecomesTokens) {
  RunFixture f(Nothing);
  Answer a = f.Run(
      R"({"args":["a","--b"],"flags":{"memory":5,"name":"n","cores":["1","2"],
          "preemptible":true,"folder-id":"f1","region":"r"},"stdin":"in"})",
      R"(,"profile":"prod")");
  ASSERT_EQ(a.code, 0) << a.out;
  EXPECT_EQ(a.out, "{\"version\":1,\"ok\":true,\"data\":null}\n");
  ASSERT_EQ(f.host.run_args.size(), 1u);
  // The global flag comes first; the region of the command is a command flag.
  EXPECT_EQ(f.host.run_args[0],
            (std::vector<std::string>{"--folder-id=f1", "--profile=prod", "--format=json",
                                      "--no-browser", "--no-pager", "--no-cli-auto-prompt",
                                      "--no-user-output", "tool", "run", "--", "a", "--b"}));
  EXPECT_EQ(f.seen_args, (std::vector<std::string>{"a", "--b"}));

  auto tokens = CommandArguments(
      Request{.command = {"tool", "run"}},
      ParsedInput{.args = {"x"}, .global_tokens = {"--g=1"}, .command_tokens = {"--c=2"}}, false);
  EXPECT_EQ(tokens, (std::vector<std::string>{"--g=1", "tool", "run", "--c=2", "--", "x"}));
  tokens = CommandArguments(Request{.command = {"tool", "raw"}}, ParsedInput{.args = {"x"}}, true);
  EXPECT_EQ(tokens, (std::vector<std::string>{"tool", "raw", "x"}));
  tokens = CommandArguments(Request{.command = {"tool", "run"}}, ParsedInput{}, false);
  EXPECT_EQ(tokens, (std::vector<std::string>{"tool", "run"}));
}

TEST(RunTest, FlagParsingDisabledGetsNoDashes) {
  RunFixture f(Nothing);
  Answer a = ServeRequest(f.host,
                          R"({"version":1,"action":"run","command":["tool","raw"],
                              "input":{"args":["--x","y"]}})");
  ASSERT_EQ(a.code, 0) << a.out;
  EXPECT_EQ(f.seen_args, (std::vector<std::string>{"--x", "y"}));
}

TEST(RunTest, BadCommandLineInput) {
  struct Case {
    std::string input;
    Failure want;
  };
  const std::string kFlagType = "expected a CLI string or a value of the declared flag type";
  const std::string kUnknownFlag = "unknown flag; describe the command for accepted flag names";
  const Case cases[] = {
      {R"({"flags":{"format":"json"}})", {"UNKNOWN_FIELD", "/input/flags/format", kUnknownFlag}},
      {R"({"flags":{"help":true}})", {"UNKNOWN_FIELD", "/input/flags/help", kUnknownFlag}},
      {R"({"flags":{"config":"x"}})", {"UNKNOWN_FIELD", "/input/flags/config", kUnknownFlag}},
      {R"({"flags":{"a/b~":"x"}})", {"UNKNOWN_FIELD", "/input/flags/a~1b~0", kUnknownFlag}},
      {R"({"flags":{"memory":5.0}})", {"INVALID_REQUEST", "/input/flags/memory", kFlagType}},
      {R"({"flags":{"memory":1e3}})", {"INVALID_REQUEST", "/input/flags/memory", kFlagType}},
      {R"({"flags":{"memory":"five"}})", {"INVALID_REQUEST", "/input/flags/memory", kFlagType}},
      {R"({"flags":{"memory":true}})", {"INVALID_REQUEST", "/input/flags/memory", kFlagType}},
      {R"({"flags":{"name":5}})", {"INVALID_REQUEST", "/input/flags/name", kFlagType}},
      {R"({"flags":{"name":null}})", {"INVALID_REQUEST", "/input/flags/name", kFlagType}},
      {R"({"flags":{"name":{"a":1}}})", {"INVALID_REQUEST", "/input/flags/name", kFlagType}},
      {R"({"flags":{"preemptible":1}})",
       {"INVALID_REQUEST", "/input/flags/preemptible", kFlagType}},
      {R"({"flags":{"cores":["1",null]}})", {"INVALID_REQUEST", "/input/flags/cores/1", kFlagType}},
      {R"({"flags":{"cores":[["1"]]}})", {"INVALID_REQUEST", "/input/flags/cores/0", kFlagType}},
      // Byte order of the names decides which fault is reported.
      {R"({"flags":{"zzz":1,"name":5}})", {"INVALID_REQUEST", "/input/flags/name", kFlagType}},
      {R"({"args":["a",null]})", {"INVALID_REQUEST", "/input/args/1", "expected a string"}},
      {R"({"args":null})", {"INVALID_REQUEST", "/input/args", "expected a non-null value"}},
      {R"({"stdin":null})", {"INVALID_REQUEST", "/input/stdin", "expected a non-null value"}},
      {R"({"args":[1]})", {"INVALID_REQUEST", "/input/args/0", "invalid value at /input/args/0"}},
      {R"({"stdin":5})", {"INVALID_REQUEST", "/input/stdin", "invalid value at /input/stdin"}},
      {R"({"args":[],"extra":1})", {"UNKNOWN_FIELD", "/input/extra", "unknown field"}},
      {R"([])", {"INVALID_REQUEST", "/input", "expected an object"}},
      {R"("x")", {"INVALID_REQUEST", "/input", "expected an object"}},
      {R"({"args":[],"args":[]})",
       {"INVALID_REQUEST", "/input/args", "expected a single valid JSON document"}},
  };
  for (const Case& c : cases) {
    RunFixture f(Nothing);
    Failure got = FailureOf(f.Run(c.input));
    EXPECT_EQ(got.code, c.want.code) << c.input;
    EXPECT_EQ(got.path, c.want.path) << c.input;
    EXPECT_EQ(got.message, c.want.message) << c.input;
    EXPECT_TRUE(f.host.run_args.empty()) << c.input;
  }
}

TEST(RunTest, AcceptedFlagValues) {
  struct Case {
    std::string flags;
    int64_t memory;
    std::string name;
    std::vector<std::string> cores;
    bool preemptible;
  };
  const Case cases[] = {
      {R"({"memory":5})", 5, "", {}, false},
      {R"({"memory":"5"})", 5, "", {}, false},
      {R"({"memory":-3,"name":"5"})", -3, "5", {}, false},
      {R"({"preemptible":"true"})", 0, "", {}, true},
      {R"({"preemptible":true})", 0, "", {}, true},
      {R"({"cores":["1","2"]})", 0, "", {"1", "2"}, false},
      {R"({"cores":[]})", 0, "", {}, false},
      {R"({"name":"a b=c"})", 0, "a b=c", {}, false},
  };
  for (const Case& c : cases) {
    RunFixture f(Nothing);
    Answer a = f.Run(R"({"flags":)" + c.flags + "}");
    ASSERT_EQ(a.code, 0) << c.flags << a.out;
    EXPECT_EQ(f.memory, c.memory) << c.flags;
    EXPECT_EQ(f.name, c.name) << c.flags;
    EXPECT_EQ(f.cores, c.cores) << c.flags;
    EXPECT_EQ(f.preemptible, c.preemptible) << c.flags;
    // Command flags never reach the global parameters.
    EXPECT_EQ(f.host.run_args.at(0).front(), "--format=json") << c.flags;
  }
  // A flag of the root and of the command is the command's.
  RunFixture f(Nothing);
  ASSERT_EQ(f.Run(R"({"flags":{"region":"r1"}})").code, 0);
  EXPECT_EQ(f.region, "r1");
}

TEST(RunTest, DataAndMetadata) {
  auto message = [](const std::string& text) {
    auto m = schema::NewMessage("tq.agentzoo.v1.Everything");
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, m.get()));
    return output::Result::Message(output::MessagePtr(std::move(m)));
  };
  struct Case {
    std::string name;
    FnRunner::RunFn run;
    std::string data;
    std::string meta;  // "" for none
  };
  struct Page : framework::IteratorResultLike {
    std::vector<framework::Value> items;
    std::string token;
    std::vector<framework::Value> GetItems() const override { return items; }
    std::string GetNextPageToken() const override { return token; }
  };
  auto page = [&](std::string token) {
    auto p = std::make_shared<Page>();
    p->items = {framework::Value(message("i64: 1")), framework::Value(message("text: \"b\""))};
    p->token = std::move(token);
    return framework::Value(std::shared_ptr<const framework::IteratorResultLike>(p));
  };
  const Case cases[] = {
      {"nothing", Nothing, "null", ""},
      {"text only",
       [](framework::Dependencies* d, const std::vector<std::string>&) {
         d->Stdout() << "hello <world>\n";
         return lib::errors::Result<framework::Value>(framework::Value());
       },
       R"("hello \u003cworld\u003e\n")", ""},
      {"value and text",
       [&](framework::Dependencies* d, const std::vector<std::string>&) {
         d->Stdout() << "note";
         d->Stderr() << "warn";
         return lib::errors::Result<framework::Value>(framework::Value(message("i64: 5")));
       },
       R"({"i64":"5"})",
       R"({"stdout":{"encoding":"utf-8","content":"note"},"stderr":{"encoding":"utf-8","content":"warn"}})"},
      {"non-UTF-8 text",
       [](framework::Dependencies* d, const std::vector<std::string>&) {
         d->Stdout() << "\xff\xfe";
         return lib::errors::Result<framework::Value>(framework::Value());
       },
       R"({"encoding":"base64","content":"//4="})", ""},
      {"list with more pages",
       [&](framework::Dependencies*, const std::vector<std::string>&) {
         return lib::errors::Result<framework::Value>(page("next"));
       },
       R"([{"i64":"1"},{"text":"b"}])", R"({"next_page_token":"next"})"},
      {"last page",
       [&](framework::Dependencies*, const std::vector<std::string>&) {
         return lib::errors::Result<framework::Value>(page(""));
       },
       R"([{"i64":"1"},{"text":"b"}])", ""},
      {"operation without response",
       [&](framework::Dependencies*, const std::vector<std::string>&) {
         auto m = std::make_shared<framework::OperationMetadata>();
         m->id = "op1";
         m->description = "Create";
         m->created_at = "2024-01-02T03:04:05Z";
         m->created_by = "me";
         m->metadata = framework::Value(message("text: \"x\""));
         framework::OperationResult r;
         r.metadata = m;
         return lib::errors::Result<framework::Value>(framework::Value(r));
       },
       R"({"id":"op1","description":"Create","created_at":"2024-01-02T03:04:05Z","created_by":"me","metadata":{"text":"x"}})",
       R"({"operation":{"id":"op1","description":"Create","created_at":"2024-01-02T03:04:05Z","created_by":"me","metadata":{"text":"x"}}})"},
  };
  for (const Case& c : cases) {
    RunFixture f(c.run);
    Answer a = f.Run("");
    ASSERT_EQ(a.code, 0) << c.name << a.out;
    std::string want = "{\"version\":1,\"ok\":true,\"data\":" + c.data +
                       (c.meta.empty() ? "" : ",\"meta\":" + c.meta) + "}\n";
    EXPECT_EQ(a.out, want) << c.name;
  }
}

TEST(RunTest, LargeOutputIsCut) {
  RunFixture f([](framework::Dependencies* d, const std::vector<std::string>&) {
    std::string chunk(1 << 20, 'a');
    for (int i = 0; i < 10; ++i) d->Stdout() << chunk;
    d->Stderr() << std::string(70 * 1024, 'e');
    return lib::errors::Result<framework::Value>(framework::Value());
  });
  Answer a = f.Run("");
  ASSERT_EQ(a.code, 0);
  json doc = Parse(a);
  EXPECT_EQ(doc["data"]["encoding"], "utf-8");
  EXPECT_EQ(doc["data"]["truncated"], true);
  EXPECT_EQ(doc["data"]["content"].get<std::string>().size(), 8388608u);
  EXPECT_EQ(doc["meta"]["stderr"]["content"].get<std::string>().size(), 65536u);
  EXPECT_EQ(doc["meta"]["stderr"]["truncated"], true);
}

TEST(RunTest, Failures) {
  struct Case {
    std::string name;
    lib::errors::Error err;
    std::string code;
    std::string message;
    std::string next_action;
    std::string request_id;
  };
  const Case cases[] = {
      {"client error", lib::errors::NewClientError({"bad name"}), "COMMAND_ERROR", "bad name",
       "correct_input", ""},
      {"status with ids",
       lib::errors::WithRequestIDs(
           lib::errors::NewStatusError(lib::errors::StatusCode::kNotFound, "no such thing"),
           "req-1", "", ""),
       "NOT_FOUND", "x-request-id = req-1 rpc error: code = NotFound desc = no such thing",
       "check_resource", "req-1"},
  };
  for (const Case& c : cases) {
    RunFixture f([&](framework::Dependencies*, const std::vector<std::string>&) {
      return lib::errors::Result<framework::Value>(c.err);
    });
    json doc = Parse(f.Run(""));
    EXPECT_EQ(doc["error"]["code"], c.code) << c.name;
    // The runner's own error, not the framework's wrapping of it.
    EXPECT_EQ(doc["error"]["message"], c.message) << c.name;
    EXPECT_EQ(doc["error"]["next_action"], c.next_action) << c.name;
    EXPECT_EQ(doc["error"].value("request_id", ""), c.request_id) << c.name;
  }
  // A failure of the command-line library carries the prefix twice.
  RunFixture f(Nothing);
  f.host.extend = [&f](framework::Command& root) {
    auto tool = framework::testing::Node("tool", "Tools");
    auto run = FnLeaf("run", f.runner);
    run->args = cli::NoArgs;
    tool->sub_commands = {run};
    root.sub_commands.push_back(tool);
  };
  json doc = Parse(f.Run(R"({"args":["x"]})"));
  EXPECT_TRUE(doc["error"]["message"].get<std::string>().starts_with(
      "execute command: execute command: unknown command \"x\" for \"tq tool run\""))
      << doc;
}

}  // namespace
}  // namespace tq::agent

namespace tq::agent {
namespace {

TEST(ProcessTest, Routing) {
  struct Case {
    std::vector<std::string> args;
    std::string stdin_text;
    int code;
    std::string out;
  };
  const Case cases[] = {
      // "--agent" only counts as the first argument.
      {{"version", "--agent"}, "", 2, ""},
      {{}, "", 2, ""},
      {{"--agent", "x"},
       "",
       1,
       R"({"version":1,"ok":false,"error":{"code":"INVALID_REQUEST","message":"--agent takes )"
       R"(one JSON request on stdin and no additional arguments","next_action":"correct_input",)"
       R"("retryable":false}})"
       "\n"},
      // Typed by hand without the worker variable: an ordinary refusal.
      {{"--agent", "--internal-run", "/tmp/x"},
       "",
       1,
       R"({"version":1,"ok":false,"error":{"code":"INVALID_REQUEST","message":"--agent takes )"
       R"(one JSON request on stdin and no additional arguments","next_action":"correct_input",)"
       R"("retryable":false}})"
       "\n"},
      {{"--agent"},
       "",
       1,
       R"({"version":1,"ok":false,"error":{"code":"INVALID_REQUEST","message":"expected a )"
       R"(single valid JSON document","next_action":"correct_input","retryable":false}})"
       "\n"},
      // Standard input is read up to a bound.
      {{"--agent"},
       std::string((64 << 20) + 1, ' '),
       1,
       R"({"version":1,"ok":false,"error":{"code":"INVALID_REQUEST","message":"read standard )"
       R"x(input: input is too large (over 64 MiB)","next_action":"correct_input",)x"
       R"("retryable":false}})"
       "\n"},
      // Read again by Serve after the peek.
      {{"--agent"},
       R"({"version":1,"action":"discover","command":["config"]})",
       0,
       "{\"version\":1,\"ok\":true,\"data\":{\"commands\":[\"list\"]}}\n"},
  };
  for (const Case& c : cases) {
    testing::Host host;
    std::istringstream in(c.stdin_text);
    std::ostringstream out;
    Env env;
    env.args = c.args;
    env.in = &in;
    env.out = &out;
    env.err = &out;
    EXPECT_EQ(Process(env, host.MakeRunner()), c.code) << c.args.size();
    EXPECT_EQ(out.str(), c.out);
  }
}

}  // namespace
}  // namespace tq::agent
