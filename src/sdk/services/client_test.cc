// The typed clients against the fake platform: every row calls its method
// by full name, and per family every paged list pages through 2,500 items,
// every resolver finds a name and every operation is waited for to its
// typed response (the families are split over accept_*_test.cc).
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include "lib/errors/status_error.h"
#include "sdk/services/all_services.h"
#include "sdk/services/clients_test_util.h"
#include "sdk/services/iam/groups.h"

namespace tq::sdk::services {
namespace {

namespace pb = google::protobuf;
using acceptance::ClientsTest;
using acceptance::GetInt;
using acceptance::GetString;
using acceptance::ListPage;
using acceptance::Method;
using fakes::OperationPlan;
using fakes::PackAny;
using fakes::Reply;

TEST_F(ClientsTest, EveryRowCallsItsFullMethodName) {
  // Only the services' own names route, so the connector must be asked by
  // the full method name "pkg.Service.Rpc".
  std::vector<std::string> prefixes;
  ForEachService<AllServices>([&]<class Service>() { prefixes.emplace_back(Service::kName); });
  auto sdk = Sdk::Build(
      Ctx(), {WithCredentials(NoCredentials()),
              WithEndpointsResolver(testing::PlaintextResolver(fake_.address(), prefixes))});
  ASSERT_TRUE(sdk.ok()) << sdk.error();
  int rows = 0;
  ForEachService<AllServices>([&]<class Service>() {
    Client<Service> client(*sdk);
    ForEachRow<Service>([&]<class M>() {
      ++rows;
      fake_.ClearCalls();
      // Nothing is scripted: the fake answers UNIMPLEMENTED and logs the call.
      auto result = client.template Call<M>(Ctx(), typename M::Request());
      EXPECT_FALSE(result.ok());
      auto calls = fake_.Calls();
      ASSERT_EQ(calls.size(), 1u) << Service::kName << " " << M::kName;
      EXPECT_EQ(calls[0].method, "/" + std::string(Service::kName) + "/" + std::string(M::kName));
    });
  });
  EXPECT_GT(rows, 300);
}

TEST_F(ClientsTest, ConnectorErrorComesBackUnchanged) {
  // Nothing routes "tarvon.rozuz": the connector fails and nothing is sent.
  auto sdk = Sdk::Build(
      Ctx(), {WithCredentials(NoCredentials()), WithEndpointsResolver(testing::PlaintextResolver(
                                                    fake_.address(), {"tarvon.rozuz.other"}))});
  ASSERT_TRUE(sdk.ok());
  compute::DiskClient disks(*sdk);
  auto op = disks.Call<compute::DiskService::Create>(Ctx(), {});
  ASSERT_FALSE(op.ok());
  auto direct = (*sdk)->GetConnection(Ctx(), compute::DiskClient::FullName("Create"));
  ASSERT_FALSE(direct.ok());
  EXPECT_EQ(op.error().Text(), direct.error().Text());
  EXPECT_TRUE(fake_.Calls().empty());
}

TEST_F(ClientsTest, ResolverSendsAnEmptyScopeAndWrapsTheListError) {
  // Only the folder id is given: the folder list goes out with an empty
  // cloud id and the service's answer decides.
  resourcemanager::FolderResolver resolver("x", resourcemanager::FolderClient(sdk_),
                                           {resolvers::FolderID("f1")});
  auto err = resolver.Run(Ctx());
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text().rfind("failed to find Folder with name \"x\" in the folder \"f1\": ", 0), 0u)
      << err.Text();
  EXPECT_EQ(lib::errors::CodeOf(err), lib::errors::StatusCode::kUnimplemented);
  EXPECT_EQ(resolver.Err().Text(), err.Text());
  auto calls = fake_.Calls(resourcemanager::FolderClient::FullName("List"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(GetString(*calls[0].request(), "rozuz_id"), "");
}

TEST_F(ClientsTest, ResolverWithoutFilterReadsEveryPage) {
  // 250 OAuth clients: pages of 100, 100 and 50, no filter field to set.
  const std::string method = iam::OAuthClientClient::FullName("List");
  const pb::MethodDescriptor* m = Method(method);
  int n = 0;
  for (int size : {100, 100, 50}) {
    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < size; ++i, ++n)
      items.push_back({"c" + std::to_string(n), "n" + std::to_string(n)});
    ASSERT_TRUE(fake_.Script(
        method, Reply::Ok(*ListPage(m, items, n < 250 ? "t" + std::to_string(n) : ""))));
  }
  iam::OAuthClientResolver resolver("n249", iam::OAuthClientClient(sdk_),
                                    {resolvers::FolderID("f1")});
  ASSERT_FALSE(resolver.Run(Ctx()));
  EXPECT_EQ(resolver.ID(), "c249");
  auto calls = fake_.Calls(method);
  ASSERT_EQ(calls.size(), 3u);
  for (const auto& call : calls) EXPECT_EQ(GetInt(*call.request(), "page_size"), 100);
  EXPECT_EQ(m->input_type()->FindFieldByName("filter"), nullptr);
}

TEST_F(ClientsTest, SinglePageIteratorFetchesOnce) {
  const std::string method = iam::OAuthClientClient::FullName("ListProfiles");
  ASSERT_TRUE(
      fake_.Script(method, Reply::Ok(*ListPage(Method(method), {{"p1", ""}, {"p2", ""}}, ""))));
  auto it = iam::OAuthClientClient(sdk_).Iterator<iam::OAuthClientService::ListProfiles>(Ctx(), {});
  auto [items, err] = it.Take(1);
  EXPECT_FALSE(err);
  EXPECT_EQ(items.size(), 1u);
  EXPECT_TRUE(it.Next());
  EXPECT_FALSE(it.Next());
  EXPECT_FALSE(it.Next());
  EXPECT_EQ(fake_.Calls(method).size(), 1u);
}

TEST_F(ClientsTest, OperationDoneAtOnceAndMetadataOfAnotherType) {
  using Create = compute::DiskService::Create;
  const std::string method = compute::DiskClient::FullName("Create");
  tarvon::rozuz::compute::v1::CreateDiskMetadata metadata;
  metadata.set_disk_id("d1");
  tarvon::rozuz::compute::v1::Disk disk;
  disk.set_id("d1");
  OperationPlan plan;
  *plan.operation.mutable_metadata() = PackAny(metadata);
  *plan.operation.mutable_response() = PackAny(disk);
  plan.done_at_once = true;
  ASSERT_TRUE(fake_.Script(method, Reply::Operation(plan)));
  compute::DiskClient disks(sdk_);
  auto op = disks.Call<Create>(Ctx(), {});
  ASSERT_TRUE(op.ok()) << op.error();
  EXPECT_TRUE(op->Abstract().Done());
  auto done = op->Wait(Ctx());
  ASSERT_TRUE(done.ok() && done->has_value());
  EXPECT_EQ((*done)->id(), "d1");
  EXPECT_TRUE(fake_.Calls(fakes::FakeCloud::kOperationGet).empty());

  fake_.ClearScripts();
  tarvon::rozuz::compute::v1::UpdateDiskMetadata other;
  *plan.operation.mutable_metadata() = PackAny(other);
  ASSERT_TRUE(fake_.Script(method, Reply::Operation(plan)));
  auto wrong = disks.Call<Create>(Ctx(), {});
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().Text(),
            "expected operation metadata to be 'tarvon.rozuz.compute.v1.CreateDiskMetadata', but "
            "got 'tarvon.rozuz.compute.v1.UpdateDiskMetadata'");
}

// Creating an access key is no operation: the secret comes back as sent and
// nothing is polled. Deleting one ends in an empty message whatever the
// service put in the response.
TEST_F(ClientsTest, AccessKeyCreateAndDelete) {
  namespace aws = tarvon::rozuz::iam::v1::awscompatibility;
  auto keys = iam::New(sdk_).AWSCompatibility().AccessKey();
  aws::CreateAccessKeyResponse created;
  created.mutable_access_key()->set_id("k1");
  created.set_secret("s3cr3t");
  ASSERT_TRUE(fake_.Script(keys.FullName("Create"), Reply::Ok(created)));
  auto create = keys.Call<iam::AccessKeyService::Create>(Ctx(), {});
  ASSERT_TRUE(create.ok()) << create.error();
  EXPECT_EQ(create->secret(), "s3cr3t");
  EXPECT_EQ(create->access_key().id(), "k1");

  aws::DeleteAccessKeyMetadata metadata;
  metadata.set_access_key_id("k1");
  aws::AccessKey key;
  key.set_id("k1");
  OperationPlan plan;
  plan.operation.set_id("op1");
  *plan.operation.mutable_metadata() = PackAny(metadata);
  *plan.operation.mutable_response() = PackAny(key);
  plan.pending_polls = 1;
  plan.poll_interval = "0";
  ASSERT_TRUE(fake_.Script(keys.FullName("Delete"), Reply::Operation(plan)));
  auto del = keys.Call<iam::AccessKeyService::Delete>(Ctx(), {});
  ASSERT_TRUE(del.ok()) << del.error();
  EXPECT_EQ(del->Abstract().ResourceID(), "k1");
  auto done = del->Wait(Ctx());
  ASSERT_TRUE(done.ok()) << done.error();
  ASSERT_TRUE(done->has_value());
  EXPECT_EQ((*done)->ByteSizeLong(), 0u);
  // The create sent no poll; the delete one before it was done and one more.
  EXPECT_EQ(fake_.Calls(fakes::FakeCloud::kOperationGet).size(), 2u);
}

TEST_F(ClientsTest, GroupsHandOutClientsOnTheirConnector) {
  auto group = iam::New(sdk_);
  EXPECT_FALSE(
      group.Workload().Oidc().Federation().Call<iam::FederationService::Get>(Ctx(), {}).ok());
  EXPECT_FALSE(
      group.AWSCompatibility().AccessKey().Call<iam::AccessKeyService::Get>(Ctx(), {}).ok());
  auto calls = fake_.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "/tarvon.rozuz.iam.v1.workload.oidc.FederationService/Get");
  EXPECT_EQ(calls[1].method, "/tarvon.rozuz.iam.v1.awscompatibility.AccessKeyService/Get");
}

}  // namespace
}  // namespace tq::sdk::services
