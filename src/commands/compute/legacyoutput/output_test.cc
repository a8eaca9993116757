// Compute results through the older output style: the format decisions, the exact bytes of the
// main forms, --jq, the compute endpoint message, the wrapped tree and the usage error of a bare
// `tq compute`.
#include <gtest/gtest.h>

#include <functional>

#include "commands/kit/command_test_util.h"
#include "commands/kit/results.h"
#include "commands/compute/legacyoutput/runner.h"
#include "commands/compute/legacyoutput/tables.h"
#include "commands/compute/package.h"
#include "commands/roots/service_roots.h"
#include "fakes/fakecloud/reply.h"
#include "lib/errors/sdk_errors.h"
#include "output/legacy_output.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"

namespace tq::commands::compute::legacyoutput {
namespace {

namespace v1 = tarvon::rozuz::compute::v1;
using fakes::Reply;

constexpr char kGet[] = "tarvon.rozuz.compute.v1.InstanceService.Get";
constexpr char kList[] = "tarvon.rozuz.compute.v1.InstanceService.List";
constexpr char kStop[] = "tarvon.rozuz.compute.v1.InstanceService.Stop";

v1::Instance Web1() {
  v1::Instance i;
  i.set_id("in71");
  i.set_folder_id("folder1");
  i.mutable_created_at()->set_seconds(1709622489);
  i.set_name("web1");
  i.set_zone_id("tv-eastern1-a");
  i.mutable_resources()->set_memory(2147483648);
  i.mutable_resources()->set_cores(2);
  i.set_status(v1::Instance::RUNNING);
  auto* nic = i.add_network_interfaces();
  nic->mutable_primary_v4_address()->set_address("10.0.0.5");
  nic->mutable_primary_v4_address()->mutable_one_to_one_nat()->set_address("203.0.113.2");
  return i;
}

v1::Instance Db1() {
  v1::Instance i;
  i.set_id("in72");
  i.set_name("db1");
  i.set_zone_id("tv-eastern1-b");
  i.set_status(v1::Instance::STOPPED);
  i.add_network_interfaces()->mutable_primary_v4_address()->set_address("10.0.0.6");
  return i;
}

// The printed name of the value that PreEncode hands on.
std::string TypeOf(const output::Result& v) { return v.TypeName(); }

TEST(LegacyOutputTest, PreEncodeDecisions) {
  auto tables = NewComputeTables([] { return lib::clock::WallTime(); });
  output::Result single = kit::MessageResult(Web1());
  output::Result list = kit::MessageListResult(std::vector<v1::Instance>{Web1()});
  struct Case {
    std::string name;
    output::Result value;
    std::string jq;
    std::string format;
    std::string want_format;
    std::string want_type;
  };
  const std::string wrapper = "legacyoutput.legacyOutput";
  for (const Case& c : std::vector<Case>{
           {"jq wins over any format", single, ".id", "yaml", "text", "legacyoutput.JQ"},
           {"jq with text", list, ".[0].id", "text", "text", "legacyoutput.JQ"},
           {"json", single, "", "json", "json", wrapper},
           {"yaml", list, "", "yaml", "yaml", wrapper},
           {"table", list, "", "table", "table", "[]*v1.Instance"},
           {"summary", single, "", "summary", "summary", "*v1.Instance"},
           {"json-rest", single, "", "json-rest", "json", wrapper},
           {"jsonpath", single, "", "jsonpath={.id}", "text", "legacyoutput.legacyJSONPath"},
           {"text list with a table", list, "", "text", "text", "legacyoutput.legacyTable"},
           {"empty format list", list, "", "", "text", "legacyoutput.legacyTable"},
           {"text single", single, "", "text", "yaml", wrapper},
           {"unknown format", single, "", "csv", "yaml", wrapper},
       }) {
    output::Result wrapped = NewLegacyOutput(c.value, c.jq, *tables);
    const auto* hook = wrapped.As<output::PreEncodeHook>();
    ASSERT_NE(hook, nullptr);
    auto [format, value] = hook->PreEncode(c.format);
    EXPECT_EQ(format, c.want_format) << c.name;
    EXPECT_EQ(TypeOf(value), c.want_type) << c.name;
  }
  // json-rest hands on a copy that writes JSON names.
  auto [format, rest] =
      NewLegacyOutput(single, "", *tables).As<output::PreEncodeHook>()->PreEncode("json-rest");
  auto json = rest.As<output::JsonMarshaler>()->MarshalJSON();
  ASSERT_TRUE(json.ok());
  EXPECT_NE(json->find("\"folderId\":\"folder1\""), std::string::npos) << *json;
}

class ComputeOutputTest : public kit::testing::CommandTest {
 protected:
  kit::testing::RunOutcome Instance(std::vector<std::string> args) {
    args.insert(args.begin(), "instance");
    return Run(Commands().front(), args);
  }
  // The bytes the recorded result writes in `format`.
  std::string Print(const kit::testing::RunOutcome& run, const std::string& format) {
    const auto* own = run.result().As<output::OutputMarshaler>();
    EXPECT_NE(own, nullptr) << run.result().TypeName();
    if (own == nullptr) return "";
    auto bytes = own->MarshalOutput(format);
    EXPECT_TRUE(bytes.ok()) << bytes.error();
    return bytes.ok() ? *bytes : bytes.error().Text();
  }
};

constexpr char kWeb1Yaml[] =
    "id: in71\n"
    "folder_id: folder1\n"
    "created_at: \"2024-03-05T07:08:09Z\"\n"
    "name: web1\n"
    "zone_id: tv-eastern1-a\n"
    "resources:\n"
    "  memory: \"2147483648\"\n"
    "  cores: \"2\"\n"
    "status: RUNNING\n"
    "network_interfaces:\n"
    "  - primary_v4_address:\n"
    "      address: 10.0.0.5\n"
    "      one_to_one_nat:\n"
    "        address: 203.0.113.2\n"
    "\n";

TEST_F(ComputeOutputTest, GetPrintsTheLegacyForms) {
  ASSERT_TRUE(fake_.Script(kGet, Reply::Ok(Web1())));
  auto run = Instance({"get", "--id", "in71"});
  ASSERT_FALSE(run.error) << run.error;
  EXPECT_EQ(run.result().TypeName(), "legacyoutput.legacyOutput");
  EXPECT_EQ(Print(run, "text"), kWeb1Yaml);
  EXPECT_EQ(Print(run, "yaml"), kWeb1Yaml);
  EXPECT_EQ(Print(run, "json"),
            "{\n"
            "  \"id\": \"in71\",\n"
            "  \"folder_id\": \"folder1\",\n"
            "  \"created_at\": \"2024-03-05T07:08:09Z\",\n"
            "  \"name\": \"web1\",\n"
            "  \"zone_id\": \"tv-eastern1-a\",\n"
            "  \"resources\": {\n"
            "    \"memory\": \"2147483648\",\n"
            "    \"cores\": \"2\"\n"
            "  },\n"
            "  \"status\": \"RUNNING\",\n"
            "  \"network_interfaces\": [\n"
            "    {\n"
            "      \"primary_v4_address\": {\n"
            "        \"address\": \"10.0.0.5\",\n"
            "        \"one_to_one_nat\": {\n"
            "          \"address\": \"203.0.113.2\"\n"
            "        }\n"
            "      }\n"
            "    }\n"
            "  ]\n"
            "}\n"
            "\n");
  const std::string rest = Print(run, "json-rest");
  EXPECT_NE(rest.find("\"folderId\": \"folder1\""), std::string::npos) << rest;
  EXPECT_NE(rest.find("\"oneToOneNat\""), std::string::npos) << rest;
  EXPECT_EQ(Print(run, "jsonpath={.zone_id}"), "tv-eastern1-a\n");
}

TEST_F(ComputeOutputTest, ListPrintsTheTable) {
  v1::ListInstancesResponse page;
  *page.add_instances() = Web1();
  *page.add_instances() = Db1();
  ASSERT_TRUE(fake_.Script(kList, Reply::Ok(page)));
  auto run = Instance({"list"});
  ASSERT_FALSE(run.error) << run.error;
  EXPECT_EQ(Print(run, "text"),
            "+------+------+---------------+---------+-------------+-------------+\n"
            "|  ID  | NAME |    ZONE ID    | STATUS  | EXTERNAL IP | INTERNAL IP |\n"
            "+------+------+---------------+---------+-------------+-------------+\n"
            "| in71 | web1 | tv-eastern1-a | RUNNING | 203.0.113.2 | 10.0.0.5    |\n"
            "| in72 | db1  | tv-eastern1-b | STOPPED |             | 10.0.0.6    |\n"
            "+------+------+---------------+---------+-------------+-------------+\n"
            "\n");
  EXPECT_EQ(Print(run, "json").substr(0, 20), "[\n  {\n    \"id\": \"in7");
}

TEST_F(ComputeOutputTest, AsyncOperationPrintsAsYaml) {
  fakes::OperationPlan plan;
  plan.operation.set_id("op1");
  plan.operation.set_description("Stop instance");
  plan.operation.set_created_by("user1");
  plan.operation.mutable_created_at()->set_seconds(1709622489);
  ASSERT_TRUE(fake_.Script(kStop, Reply::Operation(plan)));
  auto run = Instance({"stop", "--id", "in71", "--async"});
  ASSERT_FALSE(run.error) << run.error;
  EXPECT_EQ(Print(run, "text"),
            "id: op1\n"
            "description: Stop instance\n"
            "created_at: \"2024-03-05T07:08:09Z\"\n"
            "created_by: user1\n"
            "\n");
}

TEST_F(ComputeOutputTest, JqRunsOverTheLegacyJson) {
  v1::ListInstancesResponse page;
  *page.add_instances() = Web1();
  *page.add_instances() = Db1();
  ASSERT_TRUE(fake_.Script(kList, Reply::Ok(page)));
  deps_.profile.jq = ".[].name";
  auto run = Instance({"list"});
  ASSERT_FALSE(run.error) << run.error;
  EXPECT_EQ(Print(run, "text"), "web1\ndb1\n");
  EXPECT_EQ(Print(run, "json"), "web1\ndb1\n");

  deps_.profile.jq = ".[0].resources";
  run = Instance({"list"});
  // jq writes objects with sorted keys and int64 values as the legacy JSON's strings.
  EXPECT_EQ(Print(run, "json"), "{\n  \"cores\": \"2\",\n  \"memory\": \"2147483648\"\n}\n");
  // json-rest gives the JSON names.
  deps_.profile.jq = ".[0].networkInterfaces | length";
  run = Instance({"list"});
  EXPECT_EQ(Print(run, "json-rest"), "1\n");
  EXPECT_EQ(Print(run, "json"), "0\n");

  auto yaml = run.result().As<output::OutputMarshaler>()->MarshalOutput("yaml");
  ASSERT_FALSE(yaml.ok());
  EXPECT_NE(yaml.error().Text().find("impossible to use jq flag with format (yaml)"),
            std::string::npos)
      << yaml.error();
}

// A runner that answers with a fixed outcome.
class StubRunner final : public framework::BindRunner {
 public:
  explicit StubRunner(lib::errors::Result<framework::Value> outcome)
      : outcome_(std::move(outcome)) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet&,
                                                      framework::Dependencies*) override {
    return framework::FlagsLoad();
  }
  lib::errors::Error RegisterFlagCompletion(cli::Command&, framework::Dependencies*) override {
    return {};
  }
  lib::errors::Result<framework::Value> Run(const framework::Context&, framework::Dependencies*,
                                            const std::vector<std::string>&) override {
    return outcome_;
  }

 private:
  lib::errors::Result<framework::Value> outcome_;
};

TEST_F(ComputeOutputTest, RunnerPassesErrorsAndEmptyResults) {
  auto run = [&](lib::errors::Result<framework::Value> outcome) {
    LegacyOutputRunner runner(std::make_shared<StubRunner>(std::move(outcome)));
    return runner.Run(framework::Context::Background(), &deps_, {});
  };
  auto missing = [](std::string method) {
    return lib::errors::Errorf("get: %w",
                               lib::errors::Make<lib::errors::EndpointNotFoundError>(method));
  };

  auto compute = run(missing("tarvon.rozuz.compute.v1.ZoneService.List"));
  ASSERT_FALSE(compute.ok());
  EXPECT_EQ(compute.error().Text(),
            "Service 'compute' required for this command group, but it is not available in your "
            "Rozuz region.");
  EXPECT_NE(lib::errors::As<LegacyEndpointError>(compute.error()), nullptr);

  auto groups = run(missing("tarvon.rozuz.compute.v1.instancegroup.InstanceGroupService.Get"));
  ASSERT_FALSE(groups.ok());
  EXPECT_NE(lib::errors::As<LegacyEndpointError>(groups.error()), nullptr);

  // Another service's endpoint keeps the SDK's error.
  auto folders = run(missing("tarvon.rozuz.resourcemanager.v1.FolderService.List"));
  ASSERT_FALSE(folders.ok());
  EXPECT_EQ(
      folders.error().Text(),
      "get: endpoint not found for method 'tarvon.rozuz.resourcemanager.v1.FolderService.List'");

  auto nothing = run(framework::Value());
  ASSERT_TRUE(nothing.ok());
  EXPECT_FALSE(nothing->has_value());
  auto empty = run(framework::Value(output::Result()));
  ASSERT_TRUE(empty.ok());
  EXPECT_FALSE(empty->has_value());

  auto text = run(framework::Value(std::string("done")));
  ASSERT_TRUE(text.ok());
  const auto* wrapped = std::any_cast<output::Result>(&*text);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(*wrapped->As<output::OutputMarshaler>()->MarshalOutput("text"), "done\n\n");
}

class TerminalRunner final : public framework::BindRunner,
                             public framework::InteractionRequirement {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet&,
                                                      framework::Dependencies*) override {
    return framework::FlagsLoad();
  }
  lib::errors::Error RegisterFlagCompletion(cli::Command&, framework::Dependencies*) override {
    return {};
  }
  lib::errors::Result<framework::Value> Run(const framework::Context&, framework::Dependencies*,
                                            const std::vector<std::string>&) override {
    return framework::Value();
  }
  bool RequiresInteraction() const override { return true; }
};

TEST(LegacyOutputRunnerTest, AnswersForTheWrappedRunner) {
  EXPECT_TRUE(LegacyOutputRunner(std::make_shared<TerminalRunner>()).RequiresInteraction());
  EXPECT_FALSE(
      LegacyOutputRunner(std::make_shared<StubRunner>(framework::Value())).RequiresInteraction());
}

// Every command with a runner, with its path.
void Walk(const framework::CommandPtr& cmd, const std::string& path,
          const std::function<void(const framework::Command&, const std::string&)>& visit) {
  std::string here = path + " " + framework::CommandName(*cmd);
  visit(*cmd, here);
  for (const auto& child : cmd->sub_commands) Walk(child, here, visit);
}

TEST(ComputeTreeTest, GroupsInOrderWithEveryRunnerWrappedOnce) {
  framework::CommandList groups = Commands();
  std::vector<std::string> names;
  for (const auto& g : groups) names.push_back(framework::CommandName(*g));
  EXPECT_EQ(names, (std::vector<std::string>{"instance", "connect-to-serial-port", "ssh"}));

  int runners = 0;
  for (const auto& g : groups) {
    Walk(g, "compute", [&](const framework::Command& cmd, const std::string& path) {
      if (cmd.bind_runner == nullptr) {
        EXPECT_FALSE(cmd.sub_commands.empty()) << path << ": a leaf without runner";
        return;
      }
      ++runners;
      const auto* outer = dynamic_cast<const LegacyOutputRunner*>(cmd.bind_runner.get());
      ASSERT_NE(outer, nullptr) << path;
      EXPECT_EQ(dynamic_cast<const LegacyOutputRunner*>(outer->wrapped().get()), nullptr) << path;
    });
  }
  EXPECT_GT(runners, 30);

  // Each call builds fresh records.
  EXPECT_NE(Commands().front().get(), groups.front().get());
}

class RootCompatibilityTest : public kit::testing::CommandTest {
 protected:
  // "tq <args>" over the compute service root as the program builds it.
  lib::errors::Error RunRoot(std::vector<std::string> args) {
    Inject();
    const roots::ServiceRoot* row = roots::FindServiceRoot("compute");
    framework::CommandList service = ApplyRootCompatibility({roots::BuildServiceRoot(*row)});
    auto root = std::make_shared<framework::Command>();
    root->use = "tq";
    root->deps = &deps_;
    root->sub_commands = service;
    return root->ExecuteC(framework::Context::Background(), args).second;
  }
};

constexpr char kUsageTail[] =
    " [optional flags]\n\nFor detailed information on this command and its flags, run:\n  ";

TEST_F(RootCompatibilityTest, BareGroupsFailWithTheUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string path;
    std::string placeholder;
  };
  for (const Case& c : std::vector<Case>{
           {{"compute"}, "tq compute", "<group|command>"},
           {{"compute", "v0"}, "tq compute v0", "<command>"},
           {{"compute", "instance"}, "tq compute instance", "<command>"},
           {{"compute", "v0", "instance"}, "tq compute v0 instance", "<command>"},
           {{"compute", "instances"}, "tq compute instance", "<command>"},
       }) {
    lib::errors::Error err = RunRoot(c.args);
    ASSERT_TRUE(err) << c.path;
    EXPECT_EQ(err.Text(),
              "execute command: run command: command name argument expected\nUsage:\n  " + c.path +
                  " " + c.placeholder + kUsageTail + c.path + " --help")
        << c.path;
  }
}

TEST_F(RootCompatibilityTest, OtherGroupsAndVerbsKeepTheirBehaviour) {
  // A group without runner shows its help.
  EXPECT_FALSE(RunRoot({"compute", "ssh", "certificate"}));
  // Verbs under both instance groups still run.
  ASSERT_TRUE(fake_.Script(kGet, Reply::Ok(Web1())));
  EXPECT_FALSE(RunRoot({"compute", "instance", "get", "--id", "in71"}));
  EXPECT_FALSE(RunRoot({"compute", "v0", "instance", "get", "--id", "in71"}));
  EXPECT_EQ(fake_.Calls(kGet).size(), 2u);
  EXPECT_EQ(encoder_->last.type(), typeid(output::Result));
}

TEST(RootCompatibilityUnitTest, OnlyTheComputeRootIsEdited) {
  auto node = [](std::string use, framework::CommandList children = {}) {
    auto c = std::make_shared<framework::Command>();
    c->use = std::move(use);
    c->sub_commands = std::move(children);
    return c;
  };
  auto disk = node("disk");
  auto nested_instance = node("instance");
  auto v0 = node("v0", {node("instance"), disk});
  auto compute = node("compute", {v0, node("instance", {nested_instance})});
  auto vpc = node("vpc", {node("v0")});
  framework::CommandList roots = ApplyRootCompatibility({vpc, compute});
  ASSERT_EQ(roots.size(), 2u);
  auto path_of = [](const framework::CommandPtr& c) {
    auto* r = dynamic_cast<MissingComputeCommand*>(c->bind_runner.get());
    return r ? r->path() : std::string("-");
  };
  EXPECT_EQ(path_of(compute), "tq compute");
  EXPECT_EQ(path_of(v0), "tq compute v0");
  EXPECT_EQ(path_of(v0->sub_commands[0]), "tq compute v0 instance");
  EXPECT_EQ(path_of(compute->sub_commands[1]), "tq compute instance");
  EXPECT_EQ(path_of(nested_instance), "tq compute instance instance");
  EXPECT_EQ(path_of(disk), "-");
  EXPECT_EQ(path_of(vpc), "-");
  EXPECT_EQ(path_of(vpc->sub_commands[0]), "-");
}

}  // namespace
}  // namespace tq::commands::compute::legacyoutput
