// The agent front end over the program's real command tree, answered in this process (a `run`
// answered by Serve runs in-process, as it does inside a worker), against a fake platform.
#include "app/agent_entry.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "app/test_env.h"
#include "fakes/fakecloud/fake_cloud.h"
#include "fakes/fakecloud/reply.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"

namespace tq::app {
namespace {

namespace v1 = tarvon::rozuz::compute::v1;
using nlohmann::json;

constexpr char kGet[] = "tarvon.rozuz.compute.v1.InstanceService.Get";
constexpr char kList[] = "tarvon.rozuz.compute.v1.InstanceService.List";

v1::Instance Web1() {
  v1::Instance i;
  i.set_id("in71");
  i.set_folder_id("tf1folder");
  i.set_name("web1");
  i.set_status(v1::Instance::RUNNING);
  i.mutable_resources()->set_memory(int64_t{2} << 30);
  return i;
}

class AgentEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(fake_.Start(&error)) << error;
    t_.WriteConfig(
        "current: demo\n"
        "profiles:\n"
        "  demo:\n"
        "    token: w0_agent-oauth-token\n"
        "    folder-id: tf1folder\n"
        "    endpoint: " +
        fake_.address() + "\n");
    t_.vars->vars["TQ_PLAIN_TEXT"] = "true";
  }

  // The one reply line to `request`, parsed, and the exit code.
  std::pair<int, json> Ask(const json& request) {
    std::istringstream in(request.dump());
    t_.env.in = &in;
    t_.env.args = std::vector<std::string>{"--agent"};
    t_.out.str("");
    int code = app::Run(t_.env, PublicTreeBuilder());
    t_.env.in = nullptr;
    const std::string out = t_.out.str();
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    return {code, json::parse(out)};
  }

  void Script(const std::string& method, const fakes::Reply& reply) {
    std::string error;
    ASSERT_TRUE(fake_.Script(method, reply, &error)) << error;
  }

  testing::TestEnv t_;
  fakes::FakeCloud fake_;
};

// The hand-written get and list of compute instances name their methods; describe gives their
// read contract with and without the older tree's version word.
TEST_F(AgentEntryTest, DescribeGivesTheInstanceReadContract) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"compute", "instance", "get"},
        std::vector<std::string>{"compute", "v0", "instance", "get"}}) {
    auto [code, doc] = Ask({{"version", 1}, {"action", "describe"}, {"command", words}});
    ASSERT_EQ(code, 0) << doc;
    const json& data = doc.at("data");
    EXPECT_EQ(data.at("command"), json(words));
    EXPECT_EQ(data.at("input_schema").at("required"), json::array({"instance_id"}));
    EXPECT_EQ(data.at("input_schema").at("properties").at("instance_id"),
              json({{"type", "string"}, {"minLength", 1}}));
    EXPECT_EQ(data.at("input_schema").at("additionalProperties"), false);
    EXPECT_EQ(data.at("output_schema").at("$ref"), "#/$defs/tarvon.rozuz.compute.v1.Instance");
    EXPECT_TRUE(
        data.at("cli_input_schema").at("properties").at("flags").at("properties").contains("id"))
        << data.at("cli_input_schema");
  }

  auto [code, doc] =
      Ask({{"version", 1}, {"action", "describe"}, {"command", {"compute", "instance", "list"}}});
  ASSERT_EQ(code, 0) << doc;
  const json& data = doc.at("data");
  EXPECT_EQ(data.at("input_schema").at("properties").at("page_size"),
            json({{"type", "integer"}, {"minimum", 1}, {"maximum", 1000}, {"default", 100}}));
  EXPECT_FALSE(data.at("input_schema").contains("required"));
  EXPECT_EQ(data.at("output_schema").at("type"), "array");
  EXPECT_EQ(data.at("output_schema").at("items").at("$ref"),
            "#/$defs/tarvon.rozuz.compute.v1.Instance");
}

TEST_F(AgentEntryTest, RunOfInstanceGet) {
  Script(kGet, fakes::Reply::Ok(Web1()));
  const json want_data = {{"id", "in71"},
                          {"folder_id", "tf1folder"},
                          {"name", "web1"},
                          {"resources", {{"memory", "2147483648"}}},
                          {"status", "RUNNING"}};

  // The compact input: the request message itself; the data is the response as protobuf JSON.
  {
    auto [code, doc] = Ask({{"version", 1},
                            {"action", "run"},
                            {"command", {"compute", "instance", "get"}},
                            {"input", {{"instance_id", "in71"}}}});
    EXPECT_EQ(code, 0) << doc;
    EXPECT_EQ(doc.at("ok"), true) << doc;
    EXPECT_EQ(doc.at("data"), want_data) << doc;
    // Only the profile's deprecation warning was written, on the error stream.
    ASSERT_TRUE(doc.contains("meta")) << doc;
    EXPECT_FALSE(doc.at("meta").contains("stdout")) << doc;
    EXPECT_FALSE(doc.at("meta").contains("next_page_token")) << doc;
  }
  auto gets = fake_.Calls(fakes::FakeCloud::MethodPath(kGet));
  ASSERT_EQ(gets.size(), 1u);
  v1::GetInstanceRequest sent;
  ASSERT_TRUE(gets[0].RequestAs(&sent));
  EXPECT_EQ(sent.instance_id(), "in71");

  // The command-line form runs the command's own runner: "--id X".
  {
    auto [code, doc] = Ask({{"version", 1},
                            {"action", "run"},
                            {"command", {"compute", "instance", "get"}},
                            {"input", {{"flags", {{"id", "in71"}}}}}});
    EXPECT_EQ(code, 0) << doc;
    EXPECT_EQ(doc.at("ok"), true) << doc;
    // The runner's result, written by the program's JSON encoder (64-bit integers as strings).
    EXPECT_EQ(doc.at("data"), want_data) << doc;
    EXPECT_TRUE(doc.contains("meta")) << doc;
  }
  EXPECT_EQ(fake_.Calls(fakes::FakeCloud::MethodPath(kGet)).size(), 2u);

  // A missing id is refused before any call.
  auto [code, doc] = Ask({{"version", 1},
                          {"action", "run"},
                          {"command", {"compute", "instance", "get"}},
                          {"input", json::object()}});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(doc.at("error").at("code"), "INVALID_REQUEST");
  EXPECT_EQ(doc.at("error").at("path"), "/input/instance_id");
  EXPECT_EQ(doc.at("error").at("message"), "instance_id is required");
  EXPECT_EQ(fake_.Calls(fakes::FakeCloud::MethodPath(kGet)).size(), 2u);
}

TEST_F(AgentEntryTest, RunOfInstanceListFillsTheProfileFolder) {
  v1::ListInstancesResponse page;
  *page.add_instances() = Web1();
  page.set_next_page_token("p2");
  Script(kList, fakes::Reply::Ok(page));
  auto [code, doc] =
      Ask({{"version", 1}, {"action", "run"}, {"command", {"compute", "instance", "list"}}});
  EXPECT_EQ(code, 0) << doc;
  ASSERT_TRUE(doc.at("data").is_array()) << doc;
  ASSERT_EQ(doc.at("data").size(), 1u);
  EXPECT_EQ(doc.at("data")[0].at("id"), "in71");
  EXPECT_EQ(doc.at("meta").at("next_page_token"), "p2");
  auto lists = fake_.Calls(fakes::FakeCloud::MethodPath(kList));
  ASSERT_EQ(lists.size(), 1u);
  v1::ListInstancesRequest sent;
  ASSERT_TRUE(lists[0].RequestAs(&sent));
  EXPECT_EQ(sent.folder_id(), "tf1folder");
  EXPECT_EQ(sent.page_size(), 100);
}

}  // namespace
}  // namespace tq::app
