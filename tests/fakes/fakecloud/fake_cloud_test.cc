#include "fakes/fakecloud/fake_cloud.h"

#include <google/protobuf/util/time_util.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "fakes/fakecloud/test_client.h"
#include "google/rpc/error_details.pb.h"
#include "google/rpc/status.pb.h"
#include "schema/pool.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/endpoint/api_endpoint_service.pb.h"
#include "tarvon/rozuz/iam/v1/iam_token_service.pb.h"
#include "tarvon/rozuz/mdb/postgresql/v1/cluster_service.pb.h"
#include "tarvon/rozuz/operation/operation_service.pb.h"
#include "tarvon/rozuz/organizationmanager/v1/idp/user_service.pb.h"

namespace tq::fakes {
namespace {

namespace pb = google::protobuf;
using tarvon::rozuz::compute::v1::CreateInstanceRequest;
using tarvon::rozuz::compute::v1::GetInstanceRequest;
using tarvon::rozuz::compute::v1::Instance;
using tarvon::rozuz::operation::Operation;
using testing::Connect;
using testing::Unary;

constexpr char kInstanceGet[] = "/tarvon.rozuz.compute.v1.InstanceService/Get";
constexpr char kInstanceCreate[] = "/tarvon.rozuz.compute.v1.InstanceService/Create";

std::string First(const std::multimap<grpc::string_ref, grpc::string_ref>& md,
                  const std::string& key) {
  auto it = md.find(key);
  return it == md.end() ? "" : std::string(it->second.data(), it->second.size());
}

class FakeCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(fake_.Start(&error)) << error;
    channel_ = Connect(fake_.address());
  }

  FakeCloud fake_;
  std::shared_ptr<grpc::Channel> channel_;
};

TEST_F(FakeCloudTest, AnswersScriptedResponsesInOrderAndRepeatsTheLast) {
  Instance typed;
  typed.set_id("typed");
  std::unique_ptr<pb::Message> dynamic = schema::NewMessage("tarvon.rozuz.compute.v1.Instance");
  ASSERT_NE(dynamic, nullptr);
  dynamic->GetReflection()->SetString(dynamic.get(),
                                      dynamic->GetDescriptor()->FindFieldByName("id"), "dynamic");

  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(typed).Header("x-request-id", "req-1")));
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(*dynamic)));
  ASSERT_TRUE(fake_.Script("tarvon.rozuz.compute.v1.InstanceService.Get",
                           Reply::OkText(R"(id: "text" name: "vm")")));
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::OkJson(R"({"id": "json", "folderId": "f1"})")
                                             .Trailer("X-Server-Trace-Id", "trace-9")));

  struct Expect {
    std::string id;
    std::string request_id;  // header
    std::string trace_id;    // trailer
  };
  const std::vector<Expect> expected = {
      {"typed", "req-1", ""},  {"dynamic", "", ""},     {"text", "", ""},
      {"json", "", "trace-9"}, {"json", "", "trace-9"},  // the last reply keeps answering
  };
  for (const Expect& e : expected) {
    GetInstanceRequest request;
    request.set_instance_id("i1");
    Instance response;
    grpc::ClientContext ctx;
    grpc::Status status = Unary(channel_, kInstanceGet, request, &response, &ctx);
    ASSERT_TRUE(status.ok()) << status.error_message();
    EXPECT_EQ(response.id(), e.id);
    EXPECT_EQ(First(ctx.GetServerInitialMetadata(), "x-request-id"), e.request_id) << e.id;
    EXPECT_EQ(First(ctx.GetServerTrailingMetadata(), "x-server-trace-id"), e.trace_id) << e.id;
  }
  Instance json_reply;
  ASSERT_TRUE(Unary(channel_, kInstanceGet, GetInstanceRequest(), &json_reply).ok());
  EXPECT_EQ(json_reply.folder_id(), "f1");
}

TEST_F(FakeCloudTest, SendsErrorStatusWithDetailsAndHeaders) {
  google::rpc::BadRequest bad;
  auto* v = bad.add_field_violations();
  v->set_field("name");
  v->set_description("too long");
  google::rpc::DebugInfo debug;
  debug.set_detail("stack");
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Error(grpc::StatusCode::INVALID_ARGUMENT,
                                                      "bad name", {PackAny(bad), PackAny(debug)})
                                             .Header("x-request-id", "req-err")
                                             .Trailer("x-server-trace-id", "trace-err")));
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::ErrorJson(R"({"code": 7, "message": "denied",
      "details": [{"@type": "type.googleapis.com/google.rpc.ErrorInfo", "reason": "NO_ACCESS"}]})")));
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Error(grpc::StatusCode::NOT_FOUND, "gone")));

  Instance response;
  grpc::ClientContext ctx;
  grpc::Status status = Unary(channel_, kInstanceGet, GetInstanceRequest(), &response, &ctx);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
  EXPECT_EQ(status.error_message(), "bad name");
  EXPECT_EQ(First(ctx.GetServerInitialMetadata(), "x-request-id"), "req-err");
  EXPECT_EQ(First(ctx.GetServerTrailingMetadata(), "x-server-trace-id"), "trace-err");
  google::rpc::Status details;
  ASSERT_TRUE(details.ParseFromString(status.error_details()));
  EXPECT_EQ(details.code(), grpc::StatusCode::INVALID_ARGUMENT);
  EXPECT_EQ(details.message(), "bad name");
  ASSERT_EQ(details.details_size(), 2);
  EXPECT_EQ(details.details(0).type_url(), "type.googleapis.com/google.rpc.BadRequest");
  google::rpc::BadRequest back;
  ASSERT_TRUE(back.ParseFromString(details.details(0).value()));
  EXPECT_EQ(back.field_violations(0).description(), "too long");
  std::unique_ptr<pb::Message> unpacked =
      schema::UnpackAny(details.details(1).type_url(), details.details(1).value());
  ASSERT_NE(unpacked, nullptr);
  EXPECT_EQ(unpacked->GetDescriptor()->full_name(), "google.rpc.DebugInfo");

  status = Unary(channel_, kInstanceGet, GetInstanceRequest(), &response);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::PERMISSION_DENIED);
  EXPECT_EQ(status.error_message(), "denied");
  ASSERT_TRUE(details.ParseFromString(status.error_details()));
  ASSERT_EQ(details.details_size(), 1);
  google::rpc::ErrorInfo info;
  ASSERT_TRUE(info.ParseFromString(details.details(0).value()));
  EXPECT_EQ(info.reason(), "NO_ACCESS");

  status = Unary(channel_, kInstanceGet, GetInstanceRequest(), &response);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::NOT_FOUND);
  EXPECT_EQ(status.error_details(), "");  // no details, no details trailer
}

TEST_F(FakeCloudTest, DiscoveryListsEveryKnownEndpointAtTheFake) {
  tarvon::rozuz::endpoint::ListApiEndpointsResponse list;
  ASSERT_TRUE(Unary(channel_, FakeCloud::kEndpointList,
                    tarvon::rozuz::endpoint::ListApiEndpointsRequest(), &list)
                  .ok());
  std::map<std::string, std::string> by_id;
  for (const auto& e : list.endpoints()) by_id[e.id()] = e.address();
  EXPECT_EQ(by_id.size(), list.endpoints_size());  // no id twice
  EXPECT_EQ(by_id.size(), 93u);
  for (const char* id : {"compute", "iam", "operation", "ai-foundatation-models", "storage",
                         "serialssh", "kms-crypto"}) {
    EXPECT_EQ(by_id[id], fake_.address()) << id;
  }
  EXPECT_EQ(list.next_page_token(), "");
}

TEST_F(FakeCloudTest, DiscoveryFollowsConfiguration) {
  fake_.SetEndpoints({{"compute", ""}, {"storage", "127.0.0.1:9"}, {"storage", "127.0.0.1:10"}});
  fake_.SetEndpoint("kms", "127.0.0.1:11");
  fake_.SetEndpoint("compute", "127.0.0.1:12");

  tarvon::rozuz::endpoint::ListApiEndpointsResponse list;
  ASSERT_TRUE(Unary(channel_, FakeCloud::kEndpointList,
                    tarvon::rozuz::endpoint::ListApiEndpointsRequest(), &list)
                  .ok());
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& e : list.endpoints()) got.emplace_back(e.id(), e.address());
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"compute", "127.0.0.1:12"},
                                                                   {"storage", "127.0.0.1:9"},
                                                                   {"storage", "127.0.0.1:10"},
                                                                   {"kms", "127.0.0.1:11"}}));

  struct Case {
    std::string id;
    grpc::StatusCode code;
    std::string address;
  };
  fake_.RemoveEndpoint("kms");
  fake_.SetEndpoint("operation", "");
  for (const Case& c : std::vector<Case>{{"storage", grpc::StatusCode::OK, "127.0.0.1:10"},
                                         {"operation", grpc::StatusCode::OK, fake_.address()},
                                         {"kms", grpc::StatusCode::NOT_FOUND, ""},
                                         {"", grpc::StatusCode::NOT_FOUND, ""}}) {
    tarvon::rozuz::endpoint::GetApiEndpointRequest request;
    request.set_api_endpoint_id(c.id);
    tarvon::rozuz::endpoint::ApiEndpoint endpoint;
    grpc::Status status = Unary(channel_, FakeCloud::kEndpointGet, request, &endpoint);
    EXPECT_EQ(status.error_code(), c.code) << c.id;
    EXPECT_EQ(endpoint.address(), c.address) << c.id;
  }
}

TEST_F(FakeCloudTest, ExchangesCredentialsForIamTokens) {
  const auto expiry = std::chrono::system_clock::from_time_t(1900000000);
  fake_.SetIamTokens({"q5.user", "q5.robot", expiry});

  using tarvon::rozuz::iam::v1::CreateIamTokenForServiceAccountRequest;
  using tarvon::rozuz::iam::v1::CreateIamTokenRequest;
  using tarvon::rozuz::iam::v1::CreateIamTokenResponse;
  CreateIamTokenRequest jwt, oauth, none;
  jwt.set_jwt("eyJ.jwt");
  oauth.set_tarvon_tessaly_oauth_token("w0_oauth");
  CreateIamTokenForServiceAccountRequest for_sa;
  for_sa.set_service_account_id("sa1");

  struct Case {
    const char* name;
    const char* method;
    const pb::MessageLite* request;
    const char* authorization;  // null: none
    grpc::StatusCode code;
    const char* token;
  };
  const Case cases[] = {
      {"jwt", FakeCloud::kIamCreate, &jwt, nullptr, grpc::StatusCode::OK, "q5.user"},
      {"oauth", FakeCloud::kIamCreate, &oauth, nullptr, grpc::StatusCode::OK, "q5.user"},
      {"no credential", FakeCloud::kIamCreate, &none, nullptr, grpc::StatusCode::INVALID_ARGUMENT,
       ""},
      {"service account", FakeCloud::kIamCreateForServiceAccount, &for_sa, "Bearer q5.user",
       grpc::StatusCode::OK, "q5.robot"},
      {"service account, no bearer", FakeCloud::kIamCreateForServiceAccount, &for_sa, nullptr,
       grpc::StatusCode::UNAUTHENTICATED, ""},
      {"service account, empty bearer", FakeCloud::kIamCreateForServiceAccount, &for_sa, "Bearer ",
       grpc::StatusCode::UNAUTHENTICATED, ""},
  };
  for (const Case& c : cases) {
    grpc::ClientContext ctx;
    if (c.authorization != nullptr) ctx.AddMetadata("authorization", c.authorization);
    CreateIamTokenResponse response;
    grpc::Status status = Unary(channel_, c.method, *c.request, &response, &ctx);
    EXPECT_EQ(status.error_code(), c.code) << c.name << ": " << status.error_message();
    EXPECT_EQ(response.iam_token(), c.token) << c.name;
    if (status.ok()) EXPECT_EQ(response.expires_at().seconds(), 1900000000) << c.name;
  }

  // The log tells which credential was presented.
  std::vector<Call> creates = fake_.Calls(FakeCloud::kIamCreate);
  ASSERT_EQ(creates.size(), 3u);
  CreateIamTokenRequest seen;
  ASSERT_TRUE(creates[0].RequestAs(&seen));
  EXPECT_EQ(seen.jwt(), "eyJ.jwt");
  ASSERT_TRUE(creates[1].RequestAs(&seen));
  EXPECT_EQ(seen.tarvon_tessaly_oauth_token(), "w0_oauth");
  EXPECT_EQ(creates[2].code, grpc::StatusCode::INVALID_ARGUMENT);
  EXPECT_EQ(fake_.Calls(FakeCloud::kIamCreateForServiceAccount)[0].Header("authorization"),
            "Bearer q5.user");
}

TEST_F(FakeCloudTest, DefaultTokenExpiryLiesAhead) {
  fake_.SetIamTokens({});
  tarvon::rozuz::iam::v1::CreateIamTokenRequest request;
  request.set_jwt("j");
  tarvon::rozuz::iam::v1::CreateIamTokenResponse response;
  ASSERT_TRUE(Unary(channel_, FakeCloud::kIamCreate, request, &response).ok());
  EXPECT_EQ(response.iam_token(), "q5.fake-iam-token");
  EXPECT_GT(response.expires_at().seconds(),
            std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) + 3600);
}

Operation Poll(const std::shared_ptr<grpc::Channel>& channel, const std::string& id,
               grpc::Status* status, std::string* interval = nullptr) {
  tarvon::rozuz::operation::GetOperationRequest request;
  request.set_operation_id(id);
  Operation op;
  grpc::ClientContext ctx;
  *status = Unary(channel, FakeCloud::kOperationGet, request, &op, &ctx);
  if (interval != nullptr) {
    *interval = First(ctx.GetServerInitialMetadata(), "x-operation-poll-interval");
  }
  return op;
}

TEST_F(FakeCloudTest, OperationStaysPendingForItsPollsThenFinishes) {
  Instance instance;
  instance.set_id("i-new");
  tarvon::rozuz::compute::v1::CreateInstanceMetadata metadata;
  metadata.set_instance_id("i-new");
  OperationPlan plan;
  plan.operation.set_description("Create instance");
  *plan.operation.mutable_metadata() = PackAny(metadata);
  *plan.operation.mutable_response() = PackAny(instance);
  plan.pending_polls = 2;
  plan.poll_interval = "0";
  ASSERT_TRUE(fake_.Script(kInstanceCreate, Reply::Operation(plan)));

  CreateInstanceRequest create;
  create.set_folder_id("f1");
  Operation op;
  ASSERT_TRUE(Unary(channel_, kInstanceCreate, create, &op).ok());
  ASSERT_FALSE(op.id().empty());
  EXPECT_FALSE(op.done());
  EXPECT_EQ(op.description(), "Create instance");
  EXPECT_EQ(op.metadata().type_url(),
            "type.googleapis.com/tarvon.rozuz.compute.v1.CreateInstanceMetadata");
  EXPECT_EQ(op.result_case(), Operation::RESULT_NOT_SET);

  for (int poll = 1; poll <= 4; ++poll) {
    grpc::Status status;
    std::string interval;
    Operation now = Poll(channel_, op.id(), &status, &interval);
    ASSERT_TRUE(status.ok()) << status.error_message();
    EXPECT_EQ(interval, "0");
    EXPECT_EQ(now.done(), poll > 2) << poll;
    EXPECT_EQ(now.has_response(), poll > 2) << poll;
    EXPECT_EQ(now.metadata().value(), op.metadata().value());
    if (now.done()) {
      Instance result;
      ASSERT_TRUE(result.ParseFromString(now.response().value()));
      EXPECT_EQ(result.id(), "i-new");
    }
  }

  // A second create gives a second operation with its own life.
  Operation second;
  ASSERT_TRUE(Unary(channel_, kInstanceCreate, create, &second).ok());
  EXPECT_NE(second.id(), op.id());
  EXPECT_FALSE(second.done());
}

TEST_F(FakeCloudTest, OperationCanFailOrBeCancelled) {
  OperationPlan failing;
  failing.operation.set_id("op-fail");
  failing.operation.mutable_error()->set_code(9);
  failing.operation.mutable_error()->set_message("quota");
  failing.not_found_polls = 1;
  ASSERT_EQ(fake_.AddOperation(failing), "op-fail");

  grpc::Status status;
  Poll(channel_, "op-fail", &status);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::NOT_FOUND);
  Operation op = Poll(channel_, "op-fail", &status);
  ASSERT_TRUE(status.ok());
  EXPECT_TRUE(op.done());
  EXPECT_EQ(op.error().code(), 9);
  EXPECT_EQ(op.error().message(), "quota");

  OperationPlan slow;
  slow.operation.set_id("op-slow");
  slow.pending_polls = 100;
  fake_.AddOperation(slow);
  tarvon::rozuz::operation::CancelOperationRequest cancel;
  cancel.set_operation_id("op-slow");
  ASSERT_TRUE(Unary(channel_, FakeCloud::kOperationCancel, cancel, &op).ok());
  EXPECT_TRUE(op.done());
  EXPECT_EQ(op.error().code(), grpc::StatusCode::CANCELLED);
  op = Poll(channel_, "op-slow", &status);
  EXPECT_TRUE(op.done());

  Poll(channel_, "no-such-op", &status);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::NOT_FOUND);
}

TEST_F(FakeCloudTest, LogsEveryCallWithItsMetadataAndRequest) {
  auto channel = grpc::CreateCustomChannel(fake_.address(), grpc::InsecureChannelCredentials(), [] {
    grpc::ChannelArguments args;
    args.SetUserAgentPrefix("tq/1.52.0");
    return args;
  }());
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(Instance())));
  GetInstanceRequest request;
  request.set_instance_id("i-logged");
  Instance response;
  grpc::ClientContext ctx;
  ctx.AddMetadata("authorization", "Bearer q5.abc");
  ctx.AddMetadata("idempotency-key", "k-1");
  ctx.AddMetadata("x-request-id", "r-1");
  ctx.AddMetadata("x-client-trace-id", "c-1");
  ASSERT_TRUE(Unary(channel, kInstanceGet, request, &response, &ctx).ok());
  ASSERT_EQ(Unary(channel, "/tarvon.rozuz.compute.v1.InstanceService/Delete", request, &response)
                .error_code(),
            grpc::StatusCode::UNIMPLEMENTED);

  std::vector<Call> calls = fake_.Calls();
  ASSERT_EQ(calls.size(), 2u);
  const Call& c = calls[0];
  EXPECT_EQ(c.method, kInstanceGet);
  EXPECT_EQ(c.code, grpc::StatusCode::OK);
  EXPECT_EQ(c.Header("authorization"), "Bearer q5.abc");
  EXPECT_EQ(c.Header("idempotency-key"), "k-1");
  EXPECT_EQ(c.Header("x-request-id"), "r-1");
  EXPECT_EQ(c.Header("x-client-trace-id"), "c-1");
  EXPECT_EQ(c.Header("user-agent").rfind("tq/1.52.0 ", 0), 0u) << c.Header("user-agent");
  EXPECT_FALSE(c.HasHeader("x-absent"));
  ASSERT_NE(c.request(), nullptr);
  EXPECT_EQ(c.request()->GetDescriptor()->full_name(),
            "tarvon.rozuz.compute.v1.GetInstanceRequest");
  EXPECT_EQ(c.request()->GetReflection()->GetString(
                *c.request(), c.request()->GetDescriptor()->FindFieldByName("instance_id")),
            "i-logged");
  ASSERT_EQ(c.request_bytes.size(), 1u);
  EXPECT_EQ(c.request_bytes[0], request.SerializeAsString());
  EXPECT_EQ(calls[0].peer.rfind("ipv4:127.0.0.1:", 0), 0u) << calls[0].peer;
  EXPECT_EQ(calls[1].peer, calls[0].peer);  // one connection
  EXPECT_EQ(calls[1].code, grpc::StatusCode::UNIMPLEMENTED);
  EXPECT_FALSE(calls[1].HasHeader("authorization"));

  EXPECT_EQ(fake_.Calls("tarvon.rozuz.compute.v1.InstanceService.Get").size(), 1u);
  fake_.ClearCalls();
  EXPECT_TRUE(fake_.Calls().empty());
}

TEST_F(FakeCloudTest, ServesConcurrentCallsEachReplyOnce) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 25;
  for (int i = 0; i < kThreads * kPerThread; ++i) {
    Instance reply;
    reply.set_id("i" + std::to_string(i));
    ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(reply)));
  }
  std::vector<std::vector<std::string>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto channel = Connect(fake_.address());  // a connection per thread, as pooled clients do
      for (int i = 0; i < kPerThread; ++i) {
        Instance response;
        grpc::Status status = Unary(channel, kInstanceGet, GetInstanceRequest(), &response);
        seen[t].push_back(status.ok() ? response.id() : "error: " + status.error_message());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<std::string> ids;
  for (const auto& list : seen) ids.insert(list.begin(), list.end());
  EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads * kPerThread));
  EXPECT_EQ(ids.count("i0"), 1u);
  EXPECT_EQ(ids.count("i199"), 1u);
  EXPECT_EQ(fake_.Calls().size(), static_cast<size_t>(kThreads * kPerThread));
}

TEST_F(FakeCloudTest, UnknownAndUnscriptedMethodsAreUnimplemented) {
  struct Case {
    std::string method;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {"/no.such.Service/Do", "fakecloud: unknown method /no.such.Service/Do"},
           {"/tarvon.rozuz.compute.v1.InstanceService/NoSuchMethod",
            "fakecloud: unknown method /tarvon.rozuz.compute.v1.InstanceService/NoSuchMethod"},
           {kInstanceGet,
            "fakecloud: nothing scripted for /tarvon.rozuz.compute.v1.InstanceService/Get"}}) {
    Instance response;
    grpc::Status status = Unary(channel_, c.method, GetInstanceRequest(), &response);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::UNIMPLEMENTED) << c.method;
    EXPECT_EQ(status.error_message(), c.text);
  }
  EXPECT_EQ(fake_.Calls().size(), 3u);
}

TEST_F(FakeCloudTest, ScriptsThatDoNotFitTheMethodAreRefused) {
  tarvon::rozuz::operation::GetOperationRequest wrong_type;
  struct Case {
    std::string name;
    std::string method;
    Reply reply;
    std::string error;
  };
  std::vector<Case> cases = {
      {"wrong type", kInstanceGet, Reply::Ok(wrong_type),
       "response of type tarvon.rozuz.operation.GetOperationRequest where "
       "tarvon.rozuz.compute.v1.InstanceService.Get returns tarvon.rozuz.compute.v1.Instance"},
      {"two responses for a unary method", kInstanceGet, Reply::Ok(Instance()).And(Instance()),
       "tarvon.rozuz.compute.v1.InstanceService.Get is unary: a success needs exactly one "
       "response, got 2"},
      {"response and failure", kInstanceGet,
       Reply::Ok(Instance()).Fail(grpc::StatusCode::INTERNAL, "x"),
       "tarvon.rozuz.compute.v1.InstanceService.Get is unary: a failure carries no response"},
      {"bad text", kInstanceGet, Reply::OkText("no_such_field: 1"),
       "bad text format of tarvon.rozuz.compute.v1.Instance: 1:14: Message type "
       "\"tarvon.rozuz.compute.v1.Instance\" has no field named \"no_such_field\"."},
      {"operation from a method that returns none", kInstanceGet, Reply::Operation({}),
       "tarvon.rozuz.compute.v1.InstanceService.Get does not return an Operation"},
      {"error JSON without code", kInstanceGet, Reply::ErrorJson(R"({"message": "x"})"),
       "an error reply needs a non-zero code"},
      {"unknown method", "/no.such.Service/Do", Reply::Ok(Instance()),
       "no method /no.such.Service/Do in the schema"},
  };
  for (const Case& c : cases) {
    FakeCloud fake;
    ASSERT_TRUE(fake.Start());
    std::string error;
    EXPECT_FALSE(fake.Script(c.method, c.reply, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    Instance response;
    grpc::Status status = Unary(Connect(fake.address()), c.method, GetInstanceRequest(), &response);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::INTERNAL) << c.name;
    EXPECT_EQ(status.error_message(),
              "fakecloud: bad script for " + FakeCloud::MethodPath(c.method) + ": " + c.error)
        << c.name;
  }
}

TEST_F(FakeCloudTest, ScriptsOverrideBuiltIns) {
  tarvon::rozuz::endpoint::ListApiEndpointsResponse only;
  only.add_endpoints()->set_id("one");
  ASSERT_TRUE(fake_.Script(FakeCloud::kEndpointList, Reply::Ok(only)));
  tarvon::rozuz::endpoint::ListApiEndpointsResponse list;
  ASSERT_TRUE(Unary(channel_, FakeCloud::kEndpointList,
                    tarvon::rozuz::endpoint::ListApiEndpointsRequest(), &list)
                  .ok());
  EXPECT_EQ(list.endpoints_size(), 1);
  fake_.ClearScripts();
  ASSERT_TRUE(Unary(channel_, FakeCloud::kEndpointList,
                    tarvon::rozuz::endpoint::ListApiEndpointsRequest(), &list)
                  .ok());
  EXPECT_EQ(list.endpoints_size(), 93);
}

TEST_F(FakeCloudTest, StreamsScriptedMessages) {
  namespace pg = tarvon::rozuz::mdb::postgresql::v1;
  namespace idp = tarvon::rozuz::organizationmanager::v1::idp;
  const std::string kStreamLogs = "/tarvon.rozuz.mdb.postgresql.v1.ClusterService/StreamLogs";
  const std::string kPasswordChanges =
      "/tarvon.rozuz.organizationmanager.v1.idp.UserService/GetPasswordChanges";
  pg::StreamLogRecord r1, r2;
  r1.set_next_record_token("t1");
  r2.set_next_record_token("t2");
  ASSERT_TRUE(fake_.Script(kStreamLogs, Reply::Ok(r1)
                                            .And(r2)
                                            .AndJson(R"({"nextRecordToken": "t3"})")
                                            .Fail(grpc::StatusCode::UNAVAILABLE, "gone")));
  idp::GetPasswordChangesResponse p1;
  p1.set_external_user_id("u1");
  ASSERT_TRUE(fake_.Script(kPasswordChanges, Reply::Ok(p1).And(p1)));

  pg::StreamClusterLogsRequest logs_request;
  logs_request.set_cluster_id("c1");
  std::vector<std::unique_ptr<pb::MessageLite>> got;
  grpc::Status status = testing::StreamCall::Run(
      channel_, kStreamLogs, {&logs_request},
      [] { return std::make_unique<pg::StreamLogRecord>(); }, &got);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAVAILABLE);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(static_cast<pg::StreamLogRecord&>(*got[2]).next_record_token(), "t3");

  idp::GetPasswordChangesRequest a, b;
  a.set_agent_id("a");
  b.set_agent_id("b");
  status = testing::StreamCall::Run(
      channel_, kPasswordChanges, {&a, &b},
      [] { return std::make_unique<idp::GetPasswordChangesResponse>(); }, &got);
  EXPECT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(got.size(), 2u);
  std::vector<Call> calls = fake_.Calls(kPasswordChanges);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].request_bytes.size(), 2u);  // a client stream is read to its end
  EXPECT_EQ(calls[0].request_bytes[1], b.SerializeAsString());
}

TEST(FakeCloudTls, ServesTlsWithItsOwnCertificate) {
  FakeCloud fake(FakeCloud::Options{.tls = true});
  std::string error;
  ASSERT_TRUE(fake.Start(&error)) << error;
  ASSERT_NE(fake.root_cert_pem().find("BEGIN CERTIFICATE"), std::string::npos);
  grpc::SslCredentialsOptions ssl;
  ssl.pem_root_certs = fake.root_cert_pem();
  auto channel = grpc::CreateChannel(fake.address(), grpc::SslCredentials(ssl));
  tarvon::rozuz::endpoint::ListApiEndpointsResponse list;
  grpc::Status status = Unary(channel, FakeCloud::kEndpointList,
                              tarvon::rozuz::endpoint::ListApiEndpointsRequest(), &list);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(list.endpoints_size(), 93);
}

TEST(FakeCloudLifecycle, StopsAndRefusesASecondStart) {
  FakeCloud fake;
  ASSERT_TRUE(fake.Start());
  std::string address = fake.address();
  EXPECT_EQ(address.rfind("127.0.0.1:", 0), 0u);
  fake.Stop();
  fake.Stop();
  std::string error;
  EXPECT_FALSE(fake.Start(&error));
  EXPECT_EQ(error, "the fake was started before");

  // A fixed port that is taken is an error, not a shared listener.
  FakeCloud first;
  ASSERT_TRUE(first.Start());
  int port = std::stoi(first.address().substr(first.address().find(':') + 1));
  FakeCloud second(FakeCloud::Options{.port = port});
  EXPECT_FALSE(second.Start(&error));
  EXPECT_EQ(error, "cannot listen on 127.0.0.1:" + std::to_string(port));
}

}  // namespace
}  // namespace tq::fakes
