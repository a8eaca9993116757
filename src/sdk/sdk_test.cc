#include "sdk/sdk.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "lib/errors/request_ids.h"
#include "lib/errors/sdk_errors.h"
#include "lib/errors/status_error.h"
#include "schema/pool.h"
#include "sdk/call_ids.h"
#include "sdk/discovery.h"
#include "sdk/sdk_test_util.h"
#include "tarvon/rozuz/compute/v1/disk_service.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/iam/v1/iam_token_service.pb.h"
#include "tarvon/rozuz/mdb/redis/v1/cluster_service.pb.h"

namespace tq::sdk {
namespace {

namespace errs = lib::errors;
using fakes::FakeCloud;
using fakes::Reply;
using testing::FakeCloudTest;
using testing::PlaintextResolver;
namespace compute = tarvon::rozuz::compute::v1;
namespace redis = tarvon::rozuz::mdb::redis::v1;

constexpr char kInstanceGet[] = "tarvon.rozuz.compute.v1.InstanceService.Get";
constexpr char kDiskGet[] = "tarvon.rozuz.compute.v1.DiskService.Get";

class SdkTest : public FakeCloudTest {
 protected:
  // An SDK over the fake with the run's middleware (idempotency, request id).
  std::shared_ptr<Sdk> MakeSdk(std::vector<Option> extra = {},
                               std::shared_ptr<SdkCredentials> creds = NoCredentials()) {
    std::vector<Option> options = {
        WithCredentials(creds),
        WithEndpointsResolver(PlaintextResolver(
            fake_.address(), {"tarvon.rozuz.compute.v1", "tarvon.rozuz.iam.v1",
                              "tarvon.rozuz.endpoint", "tarvon.rozuz.operation"})),
        WithPlaintext(),
        WithCustomDialOptions(
            {WithMiddleware(IdempotencyMiddleware()), WithMiddleware(RequestIdMiddleware())}),
    };
    for (auto& o : extra) options.push_back(o);
    auto sdk = Sdk::Build(Ctx(), options);
    EXPECT_TRUE(sdk.ok()) << sdk.error();
    return sdk.ok() ? *sdk : nullptr;
  }

  errs::Error GetInstance(const Sdk& sdk, const Context& ctx, std::string id = "i1") {
    compute::GetInstanceRequest request;
    request.set_instance_id(id);
    compute::Instance response;
    return Invoke(sdk, ctx, kInstanceGet, request, &response);
  }

  void ScriptInstance() {
    compute::Instance instance;
    instance.set_id("i1");
    ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(instance)));
  }
};

TEST_F(SdkTest, RetriesUnavailableWithOneIdempotencyKey) {
  compute::Instance instance;
  instance.set_id("i1");
  fake_.Script(kInstanceGet, Reply::Error(grpc::StatusCode::UNAVAILABLE, "busy"));
  fake_.Script(kInstanceGet, Reply::Error(grpc::StatusCode::UNAVAILABLE, "busy"));
  fake_.Script(kInstanceGet, Reply::Ok(instance));
  auto sdk = MakeSdk(
      {WithRetryOptions({retry::WithRetries("", "", 3), retry::WithThrottlingMode("temporary")})});

  compute::GetInstanceRequest request;
  request.set_instance_id("i1");
  compute::Instance response;
  ASSERT_FALSE(Invoke(*sdk, Ctx(), kInstanceGet, request, &response));
  EXPECT_EQ(response.id(), "i1");

  auto calls = fake_.Calls(kInstanceGet);
  ASSERT_EQ(calls.size(), 3u);
  std::string key = calls[0].Header("idempotency-key");
  EXPECT_EQ(key.size(), 36u);
  for (const auto& call : calls) {
    EXPECT_EQ(call.Header("idempotency-key"), key);
    EXPECT_EQ(call.Header("x-request-id"), calls[0].Header("x-request-id"));
  }
}

TEST_F(SdkTest, RetryCountsBelowTwoSendOnce) {
  // 0: no configuration at all; 1: a configuration without a retry policy
  // (gRPC would reject the whole configuration and fail every call).
  struct Case {
    const char* name;
    std::vector<retry::RetryOption> options;
  };
  for (const Case& c : {Case{"zero", {}}, Case{"one", {retry::WithRetries("", "", 1)}}}) {
    SCOPED_TRACE(c.name);
    fake_.ClearCalls();
    fake_.ClearScripts();
    fake_.Script(kInstanceGet, Reply::Error(grpc::StatusCode::UNAVAILABLE, "busy"));
    auto sdk = MakeSdk({WithRetryOptions(c.options)});
    errs::Error err = GetInstance(*sdk, Ctx());
    EXPECT_EQ(errs::CodeOf(err), errs::StatusCode::kUnavailable) << err;
    EXPECT_EQ(fake_.Calls(kInstanceGet).size(), 1u);
  }
}

TEST_F(SdkTest, DefaultRetryConfigurationRetries) {
  compute::Instance instance;
  fake_.Script(kInstanceGet, Reply::Error(grpc::StatusCode::UNAVAILABLE, "busy"));
  fake_.Script(kInstanceGet, Reply::Ok(instance));
  auto sdk = MakeSdk({WithDefaultRetryOptions()});
  EXPECT_FALSE(GetInstance(*sdk, Ctx()));
  EXPECT_EQ(fake_.Calls(kInstanceGet).size(), 2u);
}

TEST_F(SdkTest, DynamicMessagesTakeTheSamePath) {
  ScriptInstance();
  auto sdk = MakeSdk();
  auto request = schema::NewMessage("tarvon.rozuz.compute.v1.GetInstanceRequest");
  auto response = schema::NewMessage("tarvon.rozuz.compute.v1.Instance");
  ASSERT_TRUE(request && response);
  request->GetReflection()->SetString(
      request.get(), request->GetDescriptor()->FindFieldByName("instance_id"), "i-dyn");
  ASSERT_FALSE(Invoke(*sdk, Ctx(), kInstanceGet, *request, response.get()));
  EXPECT_EQ(response->GetReflection()->GetString(*response,
                                                 response->GetDescriptor()->FindFieldByName("id")),
            "i1");
  auto calls = fake_.Calls(kInstanceGet);
  ASSERT_EQ(calls.size(), 1u);
  compute::GetInstanceRequest sent;
  ASSERT_TRUE(calls[0].RequestAs(&sent));
  EXPECT_EQ(sent.instance_id(), "i-dyn");
  EXPECT_TRUE(calls[0].HasHeader("idempotency-key"));
}

TEST_F(SdkTest, SendsUserAgentAndMetadata) {
  ScriptInstance();
  auto sdk = MakeSdk({WithCustomDialOptions({WithMiddleware(IdempotencyMiddleware()),
                                             WithMiddleware(RequestIdMiddleware()),
                                             WithUserAgent("tq/1.52.0 (linux amd64)")})});
  Context ctx = Ctx()
                    .WithMetadata("x-client-trace-id", "trace-of-run")
                    .WithMetadata("idempotency-key", "given-key")
                    .WithMetadata("x-custom", "v");
  ASSERT_FALSE(GetInstance(*sdk, ctx));
  auto calls = fake_.Calls(kInstanceGet);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].Header("user-agent").starts_with("tq/1.52.0 (linux amd64) "))
      << calls[0].Header("user-agent");
  EXPECT_EQ(calls[0].Header("x-client-trace-id"), "trace-of-run");
  EXPECT_EQ(calls[0].Header("idempotency-key"), "given-key");
  EXPECT_EQ(calls[0].metadata.count("idempotency-key"), 1u);
  EXPECT_EQ(calls[0].Header("x-custom"), "v");
  EXPECT_EQ(calls[0].Header("x-request-id").size(), 36u);
}

TEST_F(SdkTest, DefaultUserAgentWithoutCustomOne) {
  ScriptInstance();
  auto sdk = MakeSdk();
  ASSERT_FALSE(GetInstance(*sdk, Ctx()));
  EXPECT_TRUE(
      fake_.Calls(kInstanceGet)[0].Header("user-agent").starts_with(DefaultUserAgent() + " "));
}

TEST_F(SdkTest, AuthorizationExceptOnTokenExchangeAndDiscovery) {
  ScriptInstance();
  auto sdk = MakeSdk({}, std::make_shared<testing::FixedTokenCredentials>());
  ASSERT_FALSE(GetInstance(*sdk, Ctx()));

  tarvon::rozuz::iam::v1::CreateIamTokenRequest create;
  create.set_jwt("jwt");
  tarvon::rozuz::iam::v1::CreateIamTokenResponse created;
  ASSERT_FALSE(Invoke(*sdk, Ctx(), "tarvon.rozuz.iam.v1.IamTokenService.Create", create, &created));
  tarvon::rozuz::iam::v1::CreateIamTokenForServiceAccountRequest for_sa;
  for_sa.set_service_account_id("sa");
  ASSERT_FALSE(Invoke(*sdk, Ctx(), "tarvon.rozuz.iam.v1.IamTokenService.CreateForServiceAccount",
                      for_sa, &created));
  ApiEndpointClient discovery(sdk);
  ASSERT_TRUE(discovery.List(Ctx(), {}).ok());

  EXPECT_EQ(fake_.Calls(kInstanceGet)[0].Header("authorization"), "Bearer test-token");
  EXPECT_EQ(fake_.Calls(FakeCloud::kIamCreateForServiceAccount)[0].Header("authorization"),
            "Bearer test-token");
  EXPECT_FALSE(fake_.Calls(FakeCloud::kIamCreate)[0].HasHeader("authorization"));
  EXPECT_FALSE(fake_.Calls(FakeCloud::kEndpointList)[0].HasHeader("authorization"));
}

TEST_F(SdkTest, NoCredentialsSendNoAuthorization) {
  ScriptInstance();
  auto sdk = MakeSdk();
  ASSERT_FALSE(GetInstance(*sdk, Ctx()));
  EXPECT_FALSE(fake_.Calls(kInstanceGet)[0].HasHeader("authorization"));
}

TEST_F(SdkTest, ErrorWithRequestIDsText) {
  struct Case {
    const char* name;
    Reply reply;
    std::string want_prefix;  // before the client trace id
  };
  std::vector<Case> cases = {
      {"header",
       Reply::Error(grpc::StatusCode::NOT_FOUND, "gone")
           .Header("x-request-id", "srv-req")
           .Header("x-server-trace-id", "srv-trace"),
       "x-request-id = srv-req x-server-trace-id = srv-trace "},
      {"trailer",
       Reply::Error(grpc::StatusCode::NOT_FOUND, "gone")
           .Trailer("x-request-id", "srv-req")
           .Trailer("x-server-trace-id", "srv-trace"),
       "x-request-id = srv-req x-server-trace-id = srv-trace "},
      {"nothing echoed", Reply::Error(grpc::StatusCode::NOT_FOUND, "gone"),
       "x-request-id = my-req "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.ClearScripts();
    fake_.Script(kInstanceGet, c.reply);
    auto sdk = MakeSdk();
    Context ctx =
        Ctx().WithMetadata("x-request-id", "my-req").WithMetadata("x-client-trace-id", "run-trace");
    errs::Error err = GetInstance(*sdk, ctx);
    EXPECT_EQ(
        err.Text(),
        c.want_prefix + "x-client-trace-id = run-trace rpc error: code = NotFound desc = gone");
    EXPECT_EQ(errs::CodeOf(err), errs::StatusCode::kNotFound);
    auto ids = errs::As<errs::ErrorWithRequestIDs>(err);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->client_trace_id(), "run-trace");
  }
}

TEST_F(SdkTest, StreamsGetAuthorizationButNoCallIds) {
  constexpr char kStreamLogs[] = "tarvon.rozuz.mdb.redis.v1.ClusterService.StreamLogs";
  redis::StreamLogRecord first;
  first.set_next_record_token("t1");
  redis::StreamLogRecord second;
  second.set_next_record_token("t2");
  ASSERT_TRUE(fake_.Script(kStreamLogs, Reply::Ok(first).And(second)));
  PrefixToEndpoint map;
  map.Set("tarvon.rozuz.mdb",
          std::make_shared<EndpointParams>(fake_.address(), std::vector{PlaintextOption()}));
  auto sdk =
      *Sdk::Build(Ctx(), {WithCredentials(std::make_shared<testing::FixedTokenCredentials>()),
                          WithEndpointsResolver(std::make_shared<PrefixEndpointsResolver>(map)),
                          WithCustomDialOptions({WithMiddleware(IdempotencyMiddleware()),
                                                 WithMiddleware(RequestIdMiddleware())})});

  auto stream = OpenStream(*sdk, Ctx(), kStreamLogs);
  ASSERT_TRUE(stream.ok()) << stream.error();
  redis::StreamClusterLogsRequest request;
  request.set_cluster_id("c1");
  ASSERT_TRUE((*stream)->Write(request));
  ASSERT_TRUE((*stream)->WritesDone());
  std::vector<std::string> tokens;
  redis::StreamLogRecord record;
  while ((*stream)->Read(&record)) tokens.push_back(record.next_record_token());
  EXPECT_FALSE((*stream)->Finish());
  EXPECT_EQ(tokens, (std::vector<std::string>{"t1", "t2"}));

  auto calls = fake_.Calls(kStreamLogs);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Header("authorization"), "Bearer test-token");
  EXPECT_FALSE(calls[0].HasHeader("idempotency-key"));
  EXPECT_FALSE(calls[0].HasHeader("x-request-id"));
  redis::StreamClusterLogsRequest sent;
  ASSERT_TRUE(calls[0].RequestAs(&sent));
  EXPECT_EQ(sent.cluster_id(), "c1");

  // A stream dropped before its end is cancelled, not leaked.
  auto dropped = OpenStream(*sdk, Ctx(), kStreamLogs);
  ASSERT_TRUE(dropped.ok());
}

// Records the order the chain runs in, and counts the messages a stream reads.
class Recorder final : public Middleware {
 public:
  Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  errs::Error Unary(Call& call, const Next& next) override {
    log_->push_back(name_ + (call.metadata.count("authorization") ? " authorized" : ""));
    return next(call);
  }
  errs::Error Stream(Call& call, const Next& next) override {
    if (auto err = next(call)) return err;
    *call.stream = std::make_unique<Counting>(std::move(*call.stream), log_);
    return {};
  }

 private:
  class Counting final : public ClientStream {
   public:
    Counting(std::unique_ptr<ClientStream> inner, std::vector<std::string>* log)
        : inner_(std::move(inner)), log_(log) {}
    bool Write(const google::protobuf::MessageLite& m) override { return inner_->Write(m); }
    bool WritesDone() override { return inner_->WritesDone(); }
    bool Read(google::protobuf::MessageLite* m) override {
      bool ok = inner_->Read(m);
      if (ok) log_->push_back("read");
      return ok;
    }
    errs::Error Finish() override { return inner_->Finish(); }
    const Metadata& headers() const override { return inner_->headers(); }
    const Metadata& trailers() const override { return inner_->trailers(); }

   private:
    std::unique_ptr<ClientStream> inner_;
    std::vector<std::string>* log_;
  };

  std::string name_;
  std::vector<std::string>* log_;
};

TEST_F(SdkTest, ChainOrderAndStreamWrapping) {
  ScriptInstance();
  constexpr char kStreamLogs[] = "tarvon.rozuz.mdb.redis.v1.ClusterService.StreamLogs";
  ASSERT_TRUE(
      fake_.Script(kStreamLogs, Reply::Ok(redis::StreamLogRecord()).And(redis::StreamLogRecord())));
  std::vector<std::string> log;
  PrefixToEndpoint map;
  map.Set("tarvon",
          std::make_shared<EndpointParams>(fake_.address(), std::vector{PlaintextOption()}));
  auto sdk = *Sdk::Build(
      Ctx(), {WithCredentials(std::make_shared<testing::FixedTokenCredentials>()),
              WithEndpointsResolver(std::make_shared<PrefixEndpointsResolver>(map)),
              WithCustomDialOptions({WithMiddleware(std::make_shared<Recorder>("a", &log)),
                                     WithMiddleware(std::make_shared<Recorder>("b", &log))})});
  ASSERT_FALSE(GetInstance(*sdk, Ctx()));
  EXPECT_EQ(log, (std::vector<std::string>{"a authorized", "b authorized"}));

  log.clear();
  auto stream = OpenStream(*sdk, Ctx(), kStreamLogs);
  ASSERT_TRUE(stream.ok());
  (*stream)->Write(redis::StreamClusterLogsRequest());
  (*stream)->WritesDone();
  redis::StreamLogRecord record;
  while ((*stream)->Read(&record)) {
  }
  EXPECT_FALSE((*stream)->Finish());
  // Each of the two wrappers sees both messages.
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(SdkTest, ConnectionSharedPerPrefixEntry) {
  ScriptInstance();
  fake_.Script(kDiskGet, Reply::Ok(compute::Disk()));
  // Two entries naming the same address are two connections.
  PrefixToEndpoint map;
  map.Set("tarvon.rozuz.compute.v1.InstanceService",
          std::make_shared<EndpointParams>(fake_.address(), std::vector{PlaintextOption()}));
  map.Set("tarvon.rozuz.compute.v1",
          std::make_shared<EndpointParams>(fake_.address(), std::vector{PlaintextOption()}));
  auto sdk =
      *Sdk::Build(Ctx(), {WithCredentials(NoCredentials()), WithPlaintext(),
                          WithEndpointsResolver(std::make_shared<PrefixEndpointsResolver>(map))});

  compute::GetInstanceRequest get_instance;
  compute::Instance instance;
  compute::GetDiskRequest get_disk;
  compute::Disk disk;
  ASSERT_FALSE(Invoke(*sdk, Ctx(), kInstanceGet, get_instance, &instance));
  ASSERT_FALSE(Invoke(*sdk, Ctx(), kDiskGet, get_disk, &disk));
  ASSERT_FALSE(Invoke(*sdk, Ctx(), kDiskGet, get_disk, &disk));

  auto a = sdk->GetConnection(Ctx(), kInstanceGet);
  auto b = sdk->GetConnection(Ctx(), "tarvon.rozuz.compute.v1.InstanceService.Delete");
  auto c = sdk->GetConnection(Ctx(), kDiskGet);
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  EXPECT_EQ(a->get(), b->get());
  EXPECT_NE(a->get(), c->get());

  std::string instance_peer = fake_.Calls(kInstanceGet)[0].peer;
  auto disk_calls = fake_.Calls(kDiskGet);
  EXPECT_EQ(disk_calls[0].peer, disk_calls[1].peer);
  EXPECT_NE(disk_calls[0].peer, instance_peer);
}

TEST_F(SdkTest, ConcurrentFirstDialsShareOneConnection) {
  auto sdk = MakeSdk();
  std::vector<std::shared_ptr<Connection>> got(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&, i] { got[i] = *sdk->GetConnection(Ctx(), kInstanceGet); });
  }
  for (auto& t : threads) t.join();
  for (const auto& conn : got) EXPECT_EQ(conn.get(), got[0].get());
}

TEST_F(SdkTest, ShutdownClosesEveryDerivedSdk) {
  ScriptInstance();
  auto sdk = MakeSdk();
  auto derived = sdk->WithEndpoint("tarvon.rozuz.compute",
                                   EndpointParams(fake_.address(), {PlaintextOption()}));
  auto before = sdk->GetConnection(Ctx(), kInstanceGet);
  ASSERT_TRUE(before.ok());

  EXPECT_FALSE(sdk->Shutdown());
  EXPECT_FALSE(sdk->Shutdown());  // a second one is no error

  for (const Sdk* s : {sdk.get(), derived.get()}) {
    auto conn = s->GetConnection(Ctx(), kInstanceGet);
    ASSERT_FALSE(conn.ok());
    EXPECT_EQ(conn.error().Text(), "client connection context closed");
    EXPECT_EQ(GetInstance(*s, Ctx()).Text(), "client connection context closed");
  }
  compute::GetInstanceRequest request;
  compute::Instance response;
  errs::Error err =
      (*before)->Unary(Ctx(), "/tarvon.rozuz.compute.v1.InstanceService/Get", request, &response);
  EXPECT_EQ(errs::CodeOf(err), errs::StatusCode::kCanceled);
  EXPECT_TRUE(fake_.Calls(kInstanceGet).empty());
}

TEST_F(SdkTest, EndedContextFailsBeforeDialling) {
  auto sdk = MakeSdk();
  auto [ctx, cancel] = Ctx().WithCancel();
  cancel();
  auto conn = sdk->GetConnection(ctx, kInstanceGet);
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error().Text(), "rpc error: code = Canceled desc = context canceled");
  auto [expired, cancel2] = Ctx().WithTimeout(std::chrono::seconds(-1));
  EXPECT_EQ(GetInstance(*sdk, expired).Text(),
            "rpc error: code = DeadlineExceeded desc = context deadline exceeded");
  EXPECT_TRUE(fake_.Calls().empty());
}

TEST_F(SdkTest, UnroutedMethod) {
  auto sdk = MakeSdk();
  errs::Error err = Invoke(*sdk, Ctx(), "tarvon.rozuz.compute.v2.InstanceService.Get",
                           compute::GetInstanceRequest(), nullptr);
  EXPECT_EQ(err.Text(),
            "endpoint not found for method 'tarvon.rozuz.compute.v2.InstanceService.Get'");
  EXPECT_TRUE(errs::As<errs::EndpointNotFoundError>(err));
}

TEST_F(SdkTest, WithEndpointOverridesPrefixAndKeepsOriginal) {
  PrefixToEndpoint map;
  for (const char* p : {"tarvon.rozuz.compute.v1", "tarvon.rozuz.compute.v1.instancegroup",
                        "tarvon.rozuz.vpc.v1"}) {
    map.Set(p, std::make_shared<EndpointParams>("old:1", std::vector{PlaintextOption()}));
  }
  auto sdk =
      *Sdk::Build(Ctx(), {WithCredentials(NoCredentials()),
                          WithEndpointsResolver(std::make_shared<PrefixEndpointsResolver>(map))});
  auto derived = sdk->WithEndpoint("tarvon.rozuz.compute", EndpointParams("new:2"));
  EXPECT_EQ((*derived->GetEndpoint(kInstanceGet))->addr, "new:2");
  EXPECT_EQ(
      (*derived->GetEndpoint("tarvon.rozuz.compute.v1.instancegroup.InstanceGroupService.Get"))
          ->addr,
      "new:2");
  EXPECT_EQ((*derived->GetEndpoint("tarvon.rozuz.vpc.v1.NetworkService.Get"))->addr, "old:1");
  EXPECT_EQ((*sdk->GetEndpoint(kInstanceGet))->addr, "old:1");
}

TEST_F(SdkTest, BuildFailures) {
  auto no_creds = Sdk::Build(Ctx(), {});
  ASSERT_FALSE(no_creds.ok());
  EXPECT_EQ(no_creds.error().Text(), "credentials must be provided");

  // Discovery speaks TLS to a plaintext fake and fails.
  auto no_discovery =
      Sdk::Build(Ctx(), {WithCredentials(NoCredentials()), WithDiscoveryEndpoint(fake_.address())});
  ASSERT_FALSE(no_discovery.ok());
  EXPECT_TRUE(no_discovery.error().Text().starts_with(
      "failed to get endpointsResolver: failed to list endpoints: "))
      << no_discovery.error();
}

class FailingCredentials final : public SdkCredentials {
 public:
  errs::Result<Authorizer> MakeAuthorizer(const Context&,
                                          std::shared_ptr<const EndpointsResolver>) override {
    return errs::New("no key");
  }
};

TEST_F(SdkTest, AuthenticatorFailureEndsBuild) {
  auto sdk = Sdk::Build(Ctx(), {WithCredentials(std::make_shared<FailingCredentials>()),
                                WithEndpointsResolver(PlaintextResolver(fake_.address(), {"x"}))});
  ASSERT_FALSE(sdk.ok());
  EXPECT_EQ(sdk.error().Text(), "failed to create authenticator: no key");
}

TEST_F(SdkTest, DiscoveryMapsListedIds) {
  fake_.RemoveEndpoint("compute");
  auto connector = std::make_shared<SingleConnector>(std::make_shared<SingleEndpointResolver>(
      EndpointParams(fake_.address(), {PlaintextOption()}).Build()));
  auto map = Discover(Ctx(), ApiEndpointClient(connector), "discovery:443");
  ASSERT_TRUE(map.ok()) << map.error();
  EXPECT_EQ(map->Get(kInstanceGet), nullptr);
  EXPECT_EQ(map->Get("tarvon.rozuz.compute.v1.instancegroup.InstanceGroupService.Get"), nullptr);
  ASSERT_NE(map->Get("tarvon.rozuz.endpoint.ApiEndpointService.Get"), nullptr);
  EXPECT_EQ(map->Get("tarvon.rozuz.endpoint.ApiEndpointService.Get")->addr(), "discovery:443");
  ASSERT_NE(map->Get("tarvon.rozuz.vpc.v1.NetworkService.Get"), nullptr);
  EXPECT_EQ(map->Get("tarvon.rozuz.vpc.v1.NetworkService.Get")->addr(), fake_.address());
  // The discovery call itself carries none of the SDK's middleware.
  auto list = fake_.Calls(FakeCloud::kEndpointList);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].HasHeader("idempotency-key"));
  EXPECT_FALSE(list[0].HasHeader("authorization"));
}

}  // namespace
}  // namespace tq::sdk
