#include "sdk/middleware/grpc_debug.h"

#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "google/rpc/error_details.pb.h"
#include "lib/log/core.h"
#include "lib/mask/forms.h"
#include "lib/log/test_writer.h"
#include "sdk/call_ids.h"
#include "sdk/connection.h"
#include "sdk/sdk_test_util.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/mdb/redis/v1/cluster_service.pb.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::sdk::middleware {
namespace {

namespace log = lib::log;
namespace compute = tarvon::rozuz::compute::v1;
namespace redis = tarvon::rozuz::mdb::redis::v1;
using fakes::Reply;
using Json = nlohmann::json;

constexpr char kInstanceGet[] = "/tarvon.rozuz.compute.v1.InstanceService/Get";
constexpr char kStreamLogs[] = "/tarvon.rozuz.mdb.redis.v1.ClusterService/StreamLogs";

class GrpcDebugTest : public testing::FakeCloudTest {
 protected:
  std::shared_ptr<Connection> Dial(log::Level level) {
    log::EncoderConfig config;
    config.message_key = "m";
    log::Logger logger(log::NewCore(log::NewJsonEncoder(config), out_, level));
    return Connection::Dial(
        fake_.address(),
        ApplyDialOptions({WithTransportCredentials(grpc::InsecureChannelCredentials()),
                          WithMiddleware(RequestIdMiddleware()),
                          WithMiddleware(GrpcDebugMiddleware(logger))}));
  }

  std::vector<Json> Lines() {
    std::vector<Json> lines;
    std::istringstream in(out_->Text());
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
  }

  std::shared_ptr<log::StringWriter> out_ = std::make_shared<log::StringWriter>();
};

TEST_F(GrpcDebugTest, UnaryCallLogsCleanedRequestAndResponse) {
  compute::Instance instance;
  instance.set_id("i1");
  instance.set_description("password: hunter2");
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(instance)));
  auto conn = Dial(log::Level::kDebug);
  compute::GetInstanceRequest request;
  request.set_instance_id("i1");
  compute::Instance response;
  Context ctx = Ctx()
                    .WithMetadata("authorization", "Bearer q5.secret")
                    .WithMetadata("x-custom", "a")
                    .WithMetadata("x-custom", "b");
  ASSERT_FALSE(conn->Unary(ctx, kInstanceGet, request, &response));
  EXPECT_EQ(response.description(), "password: hunter2");  // the caller's copy is untouched

  auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u) << out_->Text();
  const Json& req = lines[0];
  EXPECT_EQ(req["m"], "Request InstanceService/Get");
  const std::string request_id = req["request_id"];
  EXPECT_FALSE(request_id.empty());
  EXPECT_EQ(req["request"]["method"], kInstanceGet);
  EXPECT_EQ(req["request"]["header"]["x-custom"], Json::array({"a", "b"}));
  EXPECT_EQ(req["request"]["header"]["x-request-id"], Json::array({request_id}));
  EXPECT_FALSE(req["request"]["header"].contains("authorization"));
  EXPECT_EQ(out_->Text().find("q5.secret"), std::string::npos);
  EXPECT_EQ(req["request"]["payload"], Json::parse(R"({"instance_id":"i1"})"));

  const Json& resp = lines[1];
  EXPECT_EQ(resp["m"], "Response InstanceService/Get");
  EXPECT_EQ(resp["request_id"], request_id);
  EXPECT_EQ(resp["response"]["payload"]["description"], "password: [REDACTED]");
  EXPECT_FALSE(resp["response"].contains("status_code"));
  EXPECT_FALSE(resp["response"].contains("error"));
}

// Instance metadata carries passwords under names that no name rule knows: the messages' own
// masking hides it in the request and inside the operation's packed response.
TEST_F(GrpcDebugTest, MessagesAreMaskedBeforeTheNameAndShapeRules) {
  constexpr char kCreate[] = "/tarvon.rozuz.compute.v1.InstanceService/Create";
  const std::string user_data = "#cloud-config\nchpasswd: {list: 'root:Zq8vK2mWx'}\n";
  const std::string short_value = "Zq8vK2mWx";
  compute::Instance created;
  created.set_id("i1");
  (*created.mutable_metadata())["user-data"] = user_data;
  tarvon::rozuz::operation::Operation operation;
  operation.set_id("op1");
  operation.set_done(true);
  *operation.mutable_response() = fakes::PackAny(created);
  ASSERT_TRUE(fake_.Script(kCreate, Reply::Ok(operation)));

  auto conn = Dial(log::Level::kDebug);
  compute::CreateInstanceRequest request;
  request.set_folder_id("f1");
  (*request.mutable_metadata())["user-data"] = user_data;
  (*request.mutable_metadata())["ssh-pass"] = short_value;
  tarvon::rozuz::operation::Operation response;
  ASSERT_FALSE(conn->Unary(Ctx(), kCreate, request, &response));
  EXPECT_EQ(request.metadata().at("user-data"), user_data);  // the caller's copies are untouched
  EXPECT_TRUE(response.response().value().find(short_value) != std::string::npos);

  const std::string text = out_->Text();
  EXPECT_EQ(text.find(short_value), std::string::npos) << text;
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u) << text;
  const Json& sent = lines[0]["request"]["payload"];
  EXPECT_EQ(sent["folder_id"], "f1");
  EXPECT_EQ(sent["metadata"]["user-data"], "*** Hidden. (CRC-32c: " +
                                               lib::mask::CRC32Bytes(user_data) + ") ***");
  EXPECT_EQ(sent["metadata"]["ssh-pass"], "*** hidden ***");
  const Json& got = lines[1]["response"]["payload"]["response"];
  EXPECT_EQ(got["id"], "i1");
  EXPECT_EQ(got["metadata"]["user-data"], sent["metadata"]["user-data"]);
}

TEST_F(GrpcDebugTest, FailedUnaryCallLogsStatusAndNoPayload) {
  // Details travel in a binary trailer; a length over 127 makes its bytes invalid UTF-8.
  google::rpc::BadRequest bad;
  bad.add_field_violations()->set_description(std::string(200, 'x'));
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Error(grpc::StatusCode::NOT_FOUND, "no i1",
                                                      {fakes::PackAny(bad)})));
  auto conn = Dial(log::Level::kDebug);
  compute::GetInstanceRequest request;
  compute::Instance response;
  EXPECT_TRUE(conn->Unary(Ctx(), kInstanceGet, request, &response));
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  const Json& resp = lines[1]["response"];
  EXPECT_EQ(resp["status_code"], "NOTFOUND");
  EXPECT_EQ(resp["error"], Json::parse(R"({"code":5,"message":"no i1"})"));
  EXPECT_FALSE(resp.contains("payload"));
  EXPECT_TRUE(resp["trailer"].contains("grpc-status-details-bin")) << resp.dump();
}

TEST_F(GrpcDebugTest, NothingIsLoggedAboveDebug) {
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(compute::Instance())));
  auto conn = Dial(log::Level::kInfo);
  compute::GetInstanceRequest request;
  compute::Instance response;
  EXPECT_FALSE(conn->Unary(Ctx(), kInstanceGet, request, &response));
  EXPECT_EQ(out_->Text(), "");
}

TEST_F(GrpcDebugTest, StreamLogsOpenSendEachReceiveAndTheEnd) {
  redis::StreamLogRecord first;
  first.set_next_record_token("n1");
  redis::StreamLogRecord second;
  second.set_next_record_token("n2");
  ASSERT_TRUE(fake_.Script(kStreamLogs, Reply::Ok(first).And(second)));
  auto conn = Dial(log::Level::kDebug);
  auto stream = conn->OpenStream(Ctx().WithMetadata("authorization", "Bearer x"), kStreamLogs);
  ASSERT_TRUE(stream.ok()) << stream.error();
  redis::StreamClusterLogsRequest request;
  request.set_cluster_id("c1");
  ASSERT_TRUE((*stream)->Write(request));
  ASSERT_TRUE((*stream)->WritesDone());
  redis::StreamLogRecord record;
  while ((*stream)->Read(&record)) {
  }
  EXPECT_FALSE((*stream)->Finish());

  auto lines = Lines();
  std::vector<std::string> messages;
  for (const auto& l : lines) messages.push_back(l["m"]);
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "Stream open ClusterService/StreamLogs", "Stream send ClusterService/StreamLogs",
                "Stream recv ClusterService/StreamLogs", "Stream recv ClusterService/StreamLogs",
                "Stream recv ClusterService/StreamLogs"}));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["request"], Json::parse(std::string(R"({"method":")") + kStreamLogs + "\"}"));
  EXPECT_EQ(lines[0]["client_streams"], true);
  EXPECT_EQ(lines[1]["request"]["payload"], Json::parse(R"({"cluster_id":"c1"})"));
  EXPECT_EQ(lines[2]["response"]["payload"]["next_record_token"], "n1");
  EXPECT_EQ(lines[3]["response"]["payload"]["next_record_token"], "n2");
  EXPECT_EQ(lines[4]["response"]["status_code"], "UNKNOWN");
  EXPECT_EQ(lines[4]["response"]["error"]["message"], "EOF");
}

TEST(GrpcDebugNamesTest, ShortMethodNames) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"/tarvon.rozuz.compute.v1.InstanceService/Get", "InstanceService/Get"},
      {"pkg.Service/Method", "Service/Method"},
      {"/Service/Method", "Service/Method"},
      {"/a/b.c", "a/b.c"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortMethodName(c.in), c.want) << c.in;
}

TEST(GrpcDebugNamesTest, StatusCodeNames) {
  EXPECT_EQ(DebugStatusCodeName(5), "NOTFOUND");
  EXPECT_EQ(DebugStatusCodeName(1), "CANCELED");
  EXPECT_EQ(DebugStatusCodeName(3), "INVALIDARGUMENT");
  EXPECT_EQ(DebugStatusCodeName(16), "UNAUTHENTICATED");
  EXPECT_EQ(DebugStatusCodeName(17), "CODE(17)");
}

}  // namespace
}  // namespace tq::sdk::middleware
