// Build by discovery over TLS. A binary of its own: the trusted roots come
// from GRPC_DEFAULT_SSL_ROOTS_FILE_PATH, which gRPC reads once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fakes/fakecloud/fake_cloud.h"
#include "sdk/call_ids.h"
#include "sdk/sdk.h"
#include "sdk/sdk_test_util.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"

namespace tq::sdk {
namespace {

TEST(DiscoveryTlsTest, BuildDiscoversEndpointsWithoutCallMetadata) {
  fakes::FakeCloud fake(fakes::FakeCloud::Options{0, true});
  std::string error;
  ASSERT_TRUE(fake.Start(&error)) << error;
  auto roots = std::filesystem::temp_directory_path() /
               ("tq-sdk-roots-" + std::to_string(getpid()) + ".pem");
  std::ofstream(roots) << fake.root_cert_pem();
  setenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", roots.c_str(), 1);

  tarvon::rozuz::compute::v1::Instance instance;
  instance.set_id("i1");
  ASSERT_TRUE(
      fake.Script("tarvon.rozuz.compute.v1.InstanceService.Get", fakes::Reply::Ok(instance)));
  Context ctx = Context::Background().WithTimeout(std::chrono::seconds(60)).first;
  auto sdk = Sdk::Build(ctx, {WithCredentials(std::make_shared<testing::FixedTokenCredentials>()),
                              WithDiscoveryEndpoint(fake.address()),
                              WithCustomDialOptions({WithMiddleware(IdempotencyMiddleware()),
                                                     WithMiddleware(RequestIdMiddleware())})});
  std::filesystem::remove(roots);
  ASSERT_TRUE(sdk.ok()) << sdk.error();

  auto list = fake.Calls(fakes::FakeCloud::kEndpointList);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].HasHeader("authorization"));
  EXPECT_FALSE(list[0].HasHeader("idempotency-key"));
  EXPECT_FALSE(list[0].HasHeader("x-request-id"));

  // Every listed id routes to the fake; the call carries the whole chain.
  tarvon::rozuz::compute::v1::GetInstanceRequest request;
  tarvon::rozuz::compute::v1::Instance response;
  ASSERT_FALSE(
      Invoke(**sdk, ctx, "tarvon.rozuz.compute.v1.InstanceService.Get", request, &response));
  EXPECT_EQ(response.id(), "i1");
  auto calls = fake.Calls("tarvon.rozuz.compute.v1.InstanceService.Get");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Header("authorization"), "Bearer test-token");
  EXPECT_TRUE(calls[0].HasHeader("idempotency-key"));
  EXPECT_EQ((*(*sdk)->GetEndpoint("tarvon.rozuz.endpoint.ApiEndpointService.Get"))->addr,
            fake.address());
}

}  // namespace
}  // namespace tq::sdk
