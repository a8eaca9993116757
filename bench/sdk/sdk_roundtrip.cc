// One unary round trip to the fake platform through the SDK's full call path
// (routing, pooled channel, IAM step, idempotency key, request ids, retry
// configuration), next to a bare gRPC call on a plain channel, in one run.
// Usage: bench_sdk_roundtrip [calls per round]
#include <grpcpp/create_channel.h>
#include <grpcpp/impl/client_unary_call.h>
#include <grpcpp/impl/codegen/proto_utils.h>
#include <grpcpp/impl/rpc_method.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fakecloud/fake_cloud.h"
#include "sdk/call_ids.h"
#include "sdk/sdk.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"

namespace {

namespace compute = tarvon::rozuz::compute::v1;
using tq::sdk::Context;

constexpr char kMethod[] = "tarvon.rozuz.compute.v1.InstanceService.Get";
constexpr char kPath[] = "/tarvon.rozuz.compute.v1.InstanceService/Get";

class TokenCredentials final : public tq::sdk::SdkCredentials {
 public:
  tq::lib::errors::Result<tq::sdk::Authorizer> MakeAuthorizer(
      const Context&, std::shared_ptr<const tq::sdk::EndpointsResolver>) override {
    return tq::sdk::Authorizer(
        [](const Context&, std::string_view, tq::sdk::Metadata* md) -> tq::lib::errors::Error {
          tq::sdk::SetValue(md, "authorization", "Bearer q5.bench");
          return {};
        });
  }
};

// Microseconds per call of `call` over `n` calls.
double Round(int n, const std::function<bool()>& call) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    if (!call()) {
      std::fprintf(stderr, "call failed\n");
      std::exit(1);
    }
  }
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / n;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 2000;
  tq::fakes::FakeCloud fake;
  std::string error;
  if (!fake.Start(&error)) {
    std::fprintf(stderr, "fake: %s\n", error.c_str());
    return 1;
  }
  compute::Instance instance;
  instance.set_id("i1");
  instance.set_name("bench");
  fake.Script(kMethod, tq::fakes::Reply::Ok(instance));

  tq::sdk::PrefixToEndpoint map;
  map.Set("tarvon.rozuz.compute.v1", std::make_shared<tq::sdk::EndpointParams>(
                                         fake.address(), std::vector{tq::sdk::PlaintextOption()}));
  auto built = tq::sdk::Sdk::Build(
      Context::Background(),
      {tq::sdk::WithCredentials(std::make_shared<TokenCredentials>()),
       tq::sdk::WithEndpointsResolver(std::make_shared<tq::sdk::PrefixEndpointsResolver>(map)),
       tq::sdk::WithRetryOptions({tq::sdk::retry::WithRetries("", "", 3),
                                  tq::sdk::retry::WithThrottlingMode("temporary")}),
       tq::sdk::WithCustomDialOptions({tq::sdk::WithMiddleware(tq::sdk::IdempotencyMiddleware()),
                                       tq::sdk::WithMiddleware(tq::sdk::RequestIdMiddleware()),
                                       tq::sdk::WithUserAgent("tq/bench"),
                                       tq::sdk::WithDisableServiceConfigResolution()})});
  if (!built.ok()) {
    std::fprintf(stderr, "sdk: %s\n", built.error().Text().c_str());
    return 1;
  }
  auto sdk = *built;
  auto bare = grpc::CreateChannel(fake.address(), grpc::InsecureChannelCredentials());

  compute::GetInstanceRequest request;
  request.set_instance_id("i1");
  Context ctx = Context::Background().WithMetadata("x-client-trace-id", "bench-run");
  auto via_sdk = [&] {
    compute::Instance response;
    return !tq::sdk::Invoke(*sdk, ctx, kMethod, request, &response);
  };
  auto via_stub = [&] {
    compute::Instance response;
    grpc::ClientContext client;
    grpc::internal::RpcMethod rpc(kPath, grpc::internal::RpcMethod::NORMAL_RPC);
    return grpc::internal::BlockingUnaryCall<google::protobuf::MessageLite,
                                             google::protobuf::MessageLite>(
               bare.get(), rpc, &client, request, &response)
        .ok();
  };

  Round(200, via_sdk);  // connect and warm up both
  Round(200, via_stub);
  std::vector<double> sdk_rounds;
  std::vector<double> stub_rounds;
  for (int round = 0; round < 5; ++round) {
    fake.ClearCalls();
    sdk_rounds.push_back(Round(n, via_sdk));
    fake.ClearCalls();
    stub_rounds.push_back(Round(n, via_stub));
  }
  double s = Median(sdk_rounds);
  double b = Median(stub_rounds);
  std::printf("unary round trip to the fake, median of 5 rounds of %d calls\n", n);
  std::printf("  sdk call path   %8.1f us/call\n", s);
  std::printf("  bare gRPC stub  %8.1f us/call\n", b);
  std::printf("  overhead        %8.1f us/call\n", s - b);
  sdk->Shutdown();
  fake.Stop();
  return 0;
}
