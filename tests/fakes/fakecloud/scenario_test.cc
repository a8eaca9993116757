#include "fakes/fakecloud/scenario.h"

#include <gtest/gtest.h>

#include "fakes/fakecloud/test_client.h"
#include "google/rpc/status.pb.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/endpoint/api_endpoint_service.pb.h"
#include "tarvon/rozuz/iam/v1/iam_token_service.pb.h"
#include "tarvon/rozuz/operation/operation_service.pb.h"

namespace tq::fakes {
namespace {

using tarvon::rozuz::compute::v1::GetInstanceRequest;
using tarvon::rozuz::compute::v1::Instance;
using tarvon::rozuz::operation::Operation;
using testing::Connect;
using testing::Unary;

constexpr char kScenario[] = R"({
  "endpoints": [{"id": "compute"}, {"id": "storage", "address": "127.0.0.1:9000"}],
  "iam": {"token": "q5.scenario", "expires_at": "2030-01-02T03:04:05Z"},
  "operations": [{"operation": {"id": "op-pre", "error": {"code": 9, "message": "quota"}},
                  "pending_polls": 1, "poll_interval": "3"}],
  "methods": {
    "tarvon.rozuz.compute.v1.InstanceService.Get": [
      {"error": {"code": 14, "message": "try later",
                 "details": [{"@type": "type.googleapis.com/google.rpc.RetryInfo",
                              "retryDelay": "1s"}]},
       "headers": {"x-request-id": "r1"}},
      {"response": {"id": "i1", "status": "RUNNING"}, "trailers": {"x-server-trace-id": "s1"}}
    ],
    "/tarvon.rozuz.compute.v1.InstanceService/Create": {
      "operation": {"id": "op-new", "description": "Create instance",
                    "metadata": {"@type": "type.googleapis.com/tarvon.rozuz.compute.v1.CreateInstanceMetadata",
                                 "instanceId": "i2"},
                    "response": {"@type": "type.googleapis.com/tarvon.rozuz.compute.v1.Instance",
                                 "id": "i2"}},
      "done_at_once": true
    },
    "tarvon.rozuz.compute.v1.InstanceService.Update": {"response_text": "id: \"i3\""}
  }
})";

TEST(Scenario, ScriptsTheFake) {
  FakeCloud fake;
  std::string error;
  ASSERT_TRUE(LoadScenario(kScenario, &fake, &error)) << error;
  ASSERT_TRUE(fake.Start(&error)) << error;
  auto channel = Connect(fake.address());

  // Replies in order: the failure, then the response.
  Instance instance;
  grpc::ClientContext first;
  grpc::Status status = Unary(channel, "/tarvon.rozuz.compute.v1.InstanceService/Get",
                              GetInstanceRequest(), &instance, &first);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(status.error_message(), "try later");
  google::rpc::Status details;
  ASSERT_TRUE(details.ParseFromString(status.error_details()));
  EXPECT_EQ(details.details(0).type_url(), "type.googleapis.com/google.rpc.RetryInfo");
  EXPECT_EQ(first.GetServerInitialMetadata().find("x-request-id")->second, "r1");
  ASSERT_TRUE(Unary(channel, "/tarvon.rozuz.compute.v1.InstanceService/Get", GetInstanceRequest(),
                    &instance)
                  .ok());
  EXPECT_EQ(instance.id(), "i1");
  EXPECT_EQ(instance.status(), Instance::RUNNING);

  Operation op;
  ASSERT_TRUE(Unary(channel, "/tarvon.rozuz.compute.v1.InstanceService/Create",
                    tarvon::rozuz::compute::v1::CreateInstanceRequest(), &op)
                  .ok());
  EXPECT_EQ(op.id(), "op-new");
  EXPECT_TRUE(op.done());
  EXPECT_EQ(op.response().type_url(), "type.googleapis.com/tarvon.rozuz.compute.v1.Instance");

  ASSERT_TRUE(Unary(channel, "/tarvon.rozuz.compute.v1.InstanceService/Update",
                    tarvon::rozuz::compute::v1::UpdateInstanceRequest(), &op)
                  .ok());
  EXPECT_EQ(op.id(), "i3");  // text format of the output type, an Operation

  tarvon::rozuz::operation::GetOperationRequest get;
  get.set_operation_id("op-pre");
  grpc::ClientContext poll;
  ASSERT_TRUE(Unary(channel, FakeCloud::kOperationGet, get, &op, &poll).ok());
  EXPECT_FALSE(op.done());
  EXPECT_EQ(poll.GetServerInitialMetadata().find("x-operation-poll-interval")->second, "3");
  ASSERT_TRUE(Unary(channel, FakeCloud::kOperationGet, get, &op).ok());
  EXPECT_TRUE(op.done());
  EXPECT_EQ(op.error().code(), 9);

  tarvon::rozuz::endpoint::ListApiEndpointsResponse list;
  ASSERT_TRUE(Unary(channel, FakeCloud::kEndpointList,
                    tarvon::rozuz::endpoint::ListApiEndpointsRequest(), &list)
                  .ok());
  ASSERT_EQ(list.endpoints_size(), 2);
  EXPECT_EQ(list.endpoints(0).address(), fake.address());
  EXPECT_EQ(list.endpoints(1).address(), "127.0.0.1:9000");

  tarvon::rozuz::iam::v1::CreateIamTokenRequest create;
  create.set_jwt("j");
  tarvon::rozuz::iam::v1::CreateIamTokenResponse token;
  ASSERT_TRUE(Unary(channel, FakeCloud::kIamCreate, create, &token).ok());
  EXPECT_EQ(token.iam_token(), "q5.scenario");
  EXPECT_EQ(token.expires_at().seconds(), 1893553445);
}

TEST(Scenario, RejectsFaultyScenarios) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {"{", "the scenario is not valid JSON"},
      {"[]", "scenario: an object is expected"},
      {R"({"method": {}})", "scenario: unknown key \"method\""},
      {R"({"endpoints": {}})", "\"endpoints\" must be a list"},
      {R"({"endpoints": [{"id": 1}]})", "endpoint: \"id\" must be a string"},
      {R"({"iam": {"expires_at": "tomorrow"}})", "iam: \"expires_at\" is not an RFC 3339 time"},
      {R"({"methods": {"a.B.C": []}})", "a.B.C: no reply"},
      {R"({"methods": {"tarvon.rozuz.compute.v1.InstanceService.Get": {}}})",
       "tarvon.rozuz.compute.v1.InstanceService.Get: a reply holds exactly one of \"response\", "
       "\"responses\", \"response_text\", \"error\" and \"operation\""},
      {R"({"methods": {"tarvon.rozuz.compute.v1.InstanceService.Get":
           {"response": {}, "pending_polls": 1}}})",
       "tarvon.rozuz.compute.v1.InstanceService.Get: \"pending_polls\" belongs to an "
       "\"operation\" reply"},
      {R"({"methods": {"tarvon.rozuz.compute.v1.InstanceService.Get":
           {"response": {"noSuchField": 1}}}})",
       nullptr},  // the JSON parser's own text follows the type name
      {R"({"methods": {"no.such.Service.Do": {"response": {}}}})",
       "no.such.Service.Do: no method no.such.Service.Do in the schema"},
      {R"({"methods": {"tarvon.rozuz.compute.v1.InstanceService.Get":
           {"response": {}, "headers": {"x-a": 1}}}})",
       "tarvon.rozuz.compute.v1.InstanceService.Get: \"headers\" must be an object of strings"},
      {R"({"operations": [{"pending_polls": 1}]})", "operations: an entry needs \"operation\""},
  };
  for (const Case& c : cases) {
    FakeCloud fake;
    std::string error;
    EXPECT_FALSE(LoadScenario(c.json, &fake, &error)) << c.json;
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error) << c.json;
    } else {
      EXPECT_NE(error.find("bad JSON of tarvon.rozuz.compute.v1.Instance: "), std::string::npos)
          << error;
    }
  }
  FakeCloud fake;
  std::string error;
  EXPECT_FALSE(LoadScenarioFile("/nonexistent/scenario.json", &fake, &error));
  EXPECT_EQ(error, "cannot read /nonexistent/scenario.json");
}

}  // namespace
}  // namespace tq::fakes
