// The read contract: which commands have one, their schemas in describe, the compact input and
// the direct call against the fake platform.
#include "agent/read_contract.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validator.hpp>

#include "agent/test_host.h"
#include "fakes/fakecloud/fake_cloud.h"
#include "schema/pool.h"
#include "sdk/sdk_test_util.h"

namespace tq::agent {
namespace {

using nlohmann::json;
using testing::FnLeaf;
using testing::FnRunner;
using testing::Host;
using testing::ServeRequest;

constexpr char kThing[] = "tq.agentzoo.v1.ThingService.";

framework::CommandPtr ReadLeaf(std::string use, std::string rpc,
                               std::shared_ptr<google::protobuf::Message> model = nullptr) {
  auto runner =
      std::make_shared<FnRunner>([](framework::Dependencies*, const std::vector<std::string>&) {
        return lib::errors::Result<framework::Value>(lib::errors::New("the runner ran"));
      });
  runner->binders.push_back(
      [](cli::FlagSet& f) { f.StringVarP(nullptr, "id", "", "", "The thing's id."); });
  runner->observe = std::move(model);
  auto leaf = FnLeaf(std::move(use), runner);
  leaf->read_rpc = std::move(rpc);
  return leaf;
}

std::shared_ptr<google::protobuf::Message> Model(const std::string& type) {
  return std::shared_ptr<google::protobuf::Message>(schema::NewMessage(type));
}

void AddReadCommands(framework::Command& root) {
  auto group = [&](std::string use, framework::CommandList children) {
    auto g = framework::testing::Node(std::move(use), "");
    g->sub_commands = std::move(children);
    root.sub_commands.push_back(g);
  };
  group("things", {ReadLeaf("get", std::string(kThing) + "Get"),
                   ReadLeaf("list", std::string(kThing) + "List"),
                   ReadLeaf("update", std::string(kThing) + "Update")});
  group("model", {ReadLeaf("get", "", Model("tq.agentzoo.v1.GetThingRequest")),
                  ReadLeaf("list", "", Model("tq.agentzoo.v1.ListThingsRequest")),
                  ReadLeaf("show", "", Model("tq.agentzoo.v1.GetThingRequest"))});
  group("shared", {ReadLeaf("get", "", Model("tq.agentzoo.v1.SharedRequest"))});
  group("numbered", {ReadLeaf("get", "tq.agentzoo.v1.NumberedService.Get")});
  group("other", {ReadLeaf("list", "tq.agentzoo.v1.OtherService.List")});
  group("broken", {ReadLeaf("get", "tq.agentzoo.v1.NoSuchService.Get")});
  // Names of descriptors that are no methods: found, so no failure, but no contract.
  group("enumvalue", {ReadLeaf("get", "tq.agentzoo.v1.BLUE")});
  group("oneof", {ReadLeaf("list", "tq.agentzoo.v1.ListThingsRequest.scope")});
}

class ReadContractTest : public sdk::testing::FakeCloudTest {
 protected:
  void SetUp() override {
    FakeCloudTest::SetUp();
    host_.extend = AddReadCommands;
    host_.configure = [this](testing::TestRunDependencies& deps) {
      auto sdk = sdk::Sdk::Build(
          Ctx(), {sdk::WithCredentials(std::make_shared<sdk::testing::FixedTokenCredentials>()),
                  sdk::WithEndpointsResolver(
                      sdk::testing::PlaintextResolver(fake_.address(), {"tq.agentzoo"}))});
      ASSERT_TRUE(sdk.ok()) << sdk.error();
      deps.sdk = *sdk;
    };
  }

  json Ask(const std::string& request) {
    testing::Answer a = ServeRequest(host_, request);
    json doc = json::parse(a.out, nullptr, false);
    EXPECT_EQ(a.code, doc.value("ok", false) ? 0 : 1) << a.out;
    return doc;
  }
  json Describe(const std::string& words) {
    return Ask(R"({"version":1,"action":"describe","command":)" + words + "}");
  }
  json Run(const std::string& words, const std::string& input) {
    return Ask(R"({"version":1,"action":"run","command":)" + words +
               (input.empty() ? "" : ",\"input\":" + input) + "}");
  }

  Host host_;
};

TEST_F(ReadContractTest, WhichCommandsHaveAContract) {
  struct Case {
    std::string words;
    bool contract;
  };
  const Case cases[] = {
      {R"(["things","get"])", true},     {R"(["things","list"])", true},
      {R"(["things","update"])", false}, {R"(["model","get"])", true},
      {R"(["model","list"])", true},     {R"(["model","show"])", false},
      {R"(["shared","get"])", false},    {R"(["numbered","get"])", false},
      {R"(["other","list"])", false},    {R"(["enumvalue","get"])", false},
      {R"(["oneof","list"])", false},
  };
  for (const Case& c : cases) {
    json data = Describe(c.words)["data"];
    EXPECT_EQ(data.contains("cli_input_schema"), c.contract) << c.words;
    EXPECT_TRUE(data.contains("input_schema")) << c.words;
  }
  json broken = Describe(R"(["broken","get"])");
  EXPECT_EQ(broken["error"]["message"],
            "find registered read tq.agentzoo.v1.NoSuchService.Get: proto: not found");
}

bool Valid(const json& schema_doc, const json& instance) {
  valijson::Schema schema;
  valijson::SchemaParser parser;
  valijson::adapters::NlohmannJsonAdapter schema_adapter(schema_doc);
  parser.populateSchema(schema_adapter, schema);
  valijson::Validator validator;
  valijson::adapters::NlohmannJsonAdapter adapter(instance);
  return validator.validate(schema, adapter, nullptr);
}

TEST_F(ReadContractTest, Schemas) {
  json get = Describe(R"(["things","get"])")["data"];
  EXPECT_EQ(get["input_schema"]["required"], json({"thing_id"}));
  EXPECT_EQ(get["input_schema"]["properties"]["thing_id"],
            json({{"type", "string"}, {"minLength", 1}}));
  EXPECT_EQ(get["output_schema"]["$ref"], "#/$defs/tq.agentzoo.v1.Thing");
  EXPECT_TRUE(Valid(get["input_schema"], json::parse(R"({"thing_id":"t1"})")));
  EXPECT_FALSE(Valid(get["input_schema"], json::parse(R"({})")));
  EXPECT_FALSE(Valid(get["input_schema"], json::parse(R"({"thingId":"t1"})")));
  EXPECT_TRUE(get["cli_input_schema"]["properties"]["flags"]["properties"].contains("id"));

  json list = Describe(R"(["things","list"])")["data"];
  const json& in = list["input_schema"];
  EXPECT_EQ(in["properties"]["page_size"],
            json({{"type", "integer"}, {"minimum", 1}, {"maximum", 1000}, {"default", 100}}));
  EXPECT_EQ(in["properties"]["color"], json({{"type", "string"},
                                             {"enum", {"COLOR_UNSPECIFIED", "BLUE", "RED"}},
                                             {"default", "COLOR_UNSPECIFIED"}}));
  EXPECT_EQ(in["additionalProperties"], false);
  EXPECT_EQ(list["output_schema"]["type"], "array");
  EXPECT_TRUE(list["output_schema"]["$defs"].contains("tq.agentzoo.v1.Thing"));
  EXPECT_TRUE(Valid(in, json::parse(R"({"page_size":5,"color":"RED","zone":"z"})")));
  EXPECT_FALSE(Valid(in, json::parse(R"({"page_size":0})")));
  EXPECT_FALSE(Valid(in, json::parse(R"({"color":1})")));
  EXPECT_FALSE(Valid(in, json::parse(R"({"zone":"z","region":"r"})")));
  EXPECT_TRUE(
      Valid(list["output_schema"], json::parse(R"([{"id":"a","size":"5","color":"RED"}])")));
}

TEST_F(ReadContractTest, CompactInputFaults) {
  struct Case {
    std::string words;
    std::string input;
    std::string code;
    std::string path;
    std::string message;
  };
  const std::string kGet = R"(["things","get"])";
  const std::string kList = R"(["things","list"])";
  const std::string kPage = "page_size must be between 1 and 1000";
  const Case cases[] = {
      {kGet, "", "INVALID_REQUEST", "/input/thing_id", "thing_id is required"},
      {kGet, R"({"thing_id":""})", "INVALID_REQUEST", "/input/thing_id", "thing_id is required"},
      {kGet, R"({"thingId":"a"})", "UNKNOWN_FIELD", "/input/thingId", "unknown field"},
      {kGet, R"({"thing_id":null})", "INVALID_REQUEST", "/input/thing_id",
       "expected a non-null value"},
      {kGet, R"({"thing_id":5})", "INVALID_REQUEST", "/input/thing_id", "invalid ProtoJSON value"},
      {kGet, R"([1])", "INVALID_REQUEST", "/input", "expected an object"},
      {kList, R"({"page_size":0})", "INVALID_REQUEST", "/input/page_size", kPage},
      {kList, R"({"page_size":1001})", "INVALID_REQUEST", "/input/page_size", kPage},
      {kList, R"({"page_size":-1})", "INVALID_REQUEST", "/input/page_size", kPage},
      {kList, R"({"page_size":2.5})", "INVALID_REQUEST", "/input/page_size", kPage},
      {kList, R"({"page_size":"10"})", "INVALID_REQUEST", "/input/page_size", kPage},
      {kList, R"({"color":1})", "INVALID_REQUEST", "/input/color",
       "expected an enum name listed by describe"},
      {kList, R"({"color":"PINK"})", "INVALID_REQUEST", "/input/color", "invalid ProtoJSON value"},
      {kList, R"({"zone":"z","region":"r"})", "INVALID_REQUEST", "/input/zone",
       "only one member of this group may be set"},
      // Command-line input is chosen by its members; request fields then do not mix in.
      {kList, R"({"args":[],"zone":"z"})", "UNKNOWN_FIELD", "/input/zone", "unknown field"},
  };
  for (const Case& c : cases) {
    json doc = Run(c.words, c.input);
    EXPECT_EQ(doc["error"]["code"], c.code) << c.input;
    EXPECT_EQ(doc["error"].value("path", ""), c.path) << c.input;
    EXPECT_EQ(doc["error"]["message"], c.message) << c.input;
  }
  EXPECT_TRUE(fake_.Calls("/tq.agentzoo.v1.ThingService/List").empty());
}

TEST_F(ReadContractTest, GetCallsTheMethod) {
  fake_.Script("tq.agentzoo.v1.ThingService.Get",
               fakes::Reply::OkJson(R"({"id":"t1","size":"9000000000","color":"RED"})"));
  json doc = Run(R"(["things","get"])", R"({"thing_id":"t1"})");
  EXPECT_EQ(doc.dump(),
            R"({"data":{"color":"RED","id":"t1","size":"9000000000"},"ok":true,"version":1})");
  auto calls = fake_.Calls("/tq.agentzoo.v1.ThingService/Get");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].request()->DebugString(), "thing_id: \"t1\"\n");
  // The command's own runner did not run.
  EXPECT_FALSE(doc.contains("error"));
}

TEST_F(ReadContractTest, ListFillsTheScopeAndPages) {
  fake_.Script(
      "tq.agentzoo.v1.ThingService.List",
      fakes::Reply::OkJson(R"({"things":[{"id":"a"},{"id":"b"}],"next_page_token":"p2"})"));
  testing::Answer a =
      ServeRequest(host_, R"({"version":1,"action":"run","command":["model","list"]})");
  EXPECT_EQ(a.out,
            "{\"version\":1,\"ok\":true,\"data\":[{\"id\":\"a\"},{\"id\":\"b\"}],\"meta\":{\"next_"
            "page_token\":\"p2\"}}\n");
  auto calls = fake_.Calls("/tq.agentzoo.v1.ThingService/List");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].request()->ShortDebugString(),
            "folder_id: \"folder-from-profile\" page_size: 100");

  // A folder in the input is kept and reaches the global flags; an empty last page.
  fake_.ClearScripts();
  fake_.Script("tq.agentzoo.v1.ThingService.List", fakes::Reply::OkJson("{}"));
  a = ServeRequest(host_, R"({"version":1,"action":"run","command":["things","list"],
                             "input":{"folder_id":"f9","page_size":5,"color":"BLUE"}})");
  EXPECT_EQ(a.out, "{\"version\":1,\"ok\":true,\"data\":[]}\n");
  calls = fake_.Calls("/tq.agentzoo.v1.ThingService/List");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].request()->ShortDebugString(), "folder_id: \"f9\" page_size: 5 color: BLUE");
  EXPECT_EQ(host_.run_args.back().front(), "--folder-id=f9");
}

TEST_F(ReadContractTest, CallFailuresAreClassified) {
  fake_.Script("tq.agentzoo.v1.ThingService.Get",
               fakes::Reply::Error(grpc::StatusCode::NOT_FOUND, "no thing"));
  json doc = Run(R"(["things","get"])", R"({"thing_id":"t1"})");
  EXPECT_EQ(doc["error"]["code"], "NOT_FOUND");
  EXPECT_EQ(doc["error"]["next_action"], "check_resource");
  EXPECT_TRUE(doc["error"]["message"].get<std::string>().starts_with(
      "call tq.agentzoo.v1.ThingService.Get: "))
      << doc;

  fake_.ClearScripts();
  fake_.Script("tq.agentzoo.v1.ThingService.List",
               fakes::Reply::Error(grpc::StatusCode::UNAVAILABLE, "later"));
  doc = Run(R"(["things","list"])", "");
  EXPECT_EQ(doc["error"]["code"], "UNAVAILABLE");
  EXPECT_EQ(doc["error"]["next_action"], "retry_with_backoff");
  EXPECT_EQ(doc["error"]["retryable"], true);
}

TEST(ResourceReadTest, Shapes) {
  auto method = [](const std::string& name) { return schema::Pool()->FindMethodByName(name); };
  EXPECT_TRUE(ResourceRead(method(std::string(kThing) + "Get")));
  EXPECT_FALSE(ResourceRead(method(std::string(kThing) + "Update")));
  EXPECT_FALSE(ResourceRead(method("tq.agentzoo.v1.NumberedService.Get")));
  EXPECT_FALSE(ResourceRead(method("tq.agentzoo.v1.OtherService.List")));
  EXPECT_FALSE(ResourceRead(nullptr));
  const auto* shared = schema::FindMessage("tq.agentzoo.v1.SharedRequest");
  EXPECT_EQ(MethodOfRequest(shared), nullptr);
  const auto* get = schema::FindMessage("tq.agentzoo.v1.GetThingRequest");
  ASSERT_NE(MethodOfRequest(get), nullptr);
  EXPECT_EQ(MethodOfRequest(get)->full_name(), std::string(kThing) + "Get");
}

}  // namespace
}  // namespace tq::agent
