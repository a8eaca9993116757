// The typed clients against the fake platform: every row calls its method
// by full name; per family a list pages through 2,500 items, a resolver
// finds a name and an operation is waited for to its typed response.
#include "sdk/services/client.h"

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include "fakes/fakecloud/reply.h"
#include "lib/errors/status_error.h"
#include "sdk/sdk_test_util.h"
#include "sdk/services/all_services.h"
#include "sdk/services/iam/groups.h"

namespace tq::sdk::services {
namespace {

namespace pb = google::protobuf;
using fakes::OperationPlan;
using fakes::PackAny;
using fakes::Reply;

const pb::MethodDescriptor* Method(const std::string& full) {
  auto dot = full.rfind('.');
  auto* service = schema::Pool()->FindServiceByName(full.substr(0, dot));
  return service ? service->FindMethodByName(full.substr(dot + 1)) : nullptr;
}

void SetString(pb::Message* m, const std::string& field, const std::string& value) {
  if (auto* f = m->GetDescriptor()->FindFieldByName(field)) {
    m->GetReflection()->SetString(m, f, value);
  }
}
std::string GetString(const pb::Message& m, const std::string& field) {
  auto* f = m.GetDescriptor()->FindFieldByName(field);
  return f ? m.GetReflection()->GetString(m, f) : "<no field " + field + ">";
}
int64_t GetInt(const pb::Message& m, const std::string& field) {
  auto* f = m.GetDescriptor()->FindFieldByName(field);
  if (!f) return -1;
  return f->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64 ? m.GetReflection()->GetInt64(m, f)
                                                             : m.GetReflection()->GetInt32(m, f);
}

// A list response of `method` with the given (id, name) items.
std::unique_ptr<pb::Message> ListPage(const pb::MethodDescriptor* method,
                                      const std::vector<std::pair<std::string, std::string>>& items,
                                      const std::string& next) {
  auto page = schema::NewMessage(method->output_type()->full_name());
  const pb::FieldDescriptor* field = method->output_type()->field(0);
  for (const auto& [id, name] : items) {
    pb::Message* item = page->GetReflection()->AddMessage(page.get(), field);
    SetString(item, "id", id);
    SetString(item, "name", name);
  }
  SetString(page.get(), "next_page_token", next);
  return page;
}

class ClientsTest : public testing::FakeCloudTest {
 protected:
  void SetUp() override {
    FakeCloudTest::SetUp();
    auto sdk = Sdk::Build(
        Ctx(), {WithCredentials(NoCredentials()), WithEndpointsResolver(testing::PlaintextResolver(
                                                      fake_.address(), {"tarvon.rozuz"}))});
    ASSERT_TRUE(sdk.ok()) << sdk.error();
    sdk_ = *sdk;
  }

  void Reset() {
    fake_.ClearScripts();
    fake_.ClearCalls();
  }

  // TakeAll over 2,500 items with the request's page size 0: three pages of
  // at most 1000, following the tokens until the empty one.
  template <class Service, class M>
  void PagesThrough2500() {
    SCOPED_TRACE(Client<Service>::FullName(M::kName));
    Reset();
    const std::string method = Client<Service>::FullName(M::kName);
    const pb::MethodDescriptor* m = Method(method);
    ASSERT_NE(m, nullptr);
    const int sizes[] = {1000, 1000, 500};
    const char* tokens[] = {"p2", "p3", ""};
    int n = 0;
    for (int page = 0; page < 3; ++page) {
      std::vector<std::pair<std::string, std::string>> items;
      for (int i = 0; i < sizes[page]; ++i, ++n) items.push_back({"id" + std::to_string(n), ""});
      ASSERT_TRUE(fake_.Script(method, Reply::Ok(*ListPage(m, items, tokens[page]))));
    }
    Client<Service> client(sdk_);
    auto it = client.template Iterator<M>(Ctx(), typename M::Request());
    auto [items, err] = it.TakeAll();
    ASSERT_FALSE(err) << err;
    ASSERT_EQ(items.size(), 2500u);
    EXPECT_EQ(items.front().id(), "id0");
    EXPECT_EQ(items.back().id(), "id2499");
    EXPECT_EQ(it.NextPageToken(), "");

    auto calls = fake_.Calls(method);
    ASSERT_EQ(calls.size(), 3u);
    const char* sent_tokens[] = {"", "p2", "p3"};
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(calls[i].request(), nullptr);
      EXPECT_EQ(GetInt(*calls[i].request(), "page_size"), 1000);
      EXPECT_EQ(GetString(*calls[i].request(), "page_token"), sent_tokens[i]);
    }
  }

  // The one item named exactly "a" among "a", "A" and "ab".
  template <class Service>
  void ResolvesName() {
    SCOPED_TRACE(Service::kName);
    Reset();
    using L = typename Service::ResolveBy;
    const std::string method = Client<Service>::FullName(L::kName);
    const pb::MethodDescriptor* m = Method(method);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(fake_.Script(
        method, Reply::Ok(*ListPage(m, {{"id-A", "A"}, {"id-a", "a"}, {"id-ab", "ab"}}, ""))));
    std::string out;
    NameResolver<Service> resolver(
        "a", Client<Service>(sdk_),
        {resolvers::FolderID("f1"), resolvers::RozuzID("c1"), resolvers::Out(&out)});
    ASSERT_FALSE(resolver.Run(Ctx()));
    EXPECT_EQ(resolver.ID(), "id-a");
    EXPECT_EQ(out, "id-a");

    auto calls = fake_.Calls(method);
    ASSERT_EQ(calls.size(), 1u);
    const pb::Message& request = *calls[0].request();
    EXPECT_EQ(GetString(request, std::string(Service::kResolver.scope_field)),
              Service::kResolver.scope == Scope::kCloud ? "c1" : "f1");
    EXPECT_EQ(GetInt(request, "page_size"), 100);
    if (request.GetDescriptor()->FindFieldByName("filter")) {
      EXPECT_EQ(GetString(request, "filter"), "name = \"a\"");
    }
  }

  // An operation that runs for one poll and ends with its typed response.
  template <class Service, class M>
  void WaitsForOperation() {
    SCOPED_TRACE(Client<Service>::FullName(M::kName));
    Reset();
    const std::string method = Client<Service>::FullName(M::kName);
    auto metadata = schema::NewMessage(TypeName(typename M::Metadata()));
    auto result = schema::NewMessage(TypeName(typename M::Result()));
    ASSERT_TRUE(metadata && result);
    if (!M::kResourceIdField.empty()) {
      SetString(metadata.get(), std::string(M::kResourceIdField), "r1");
    }
    SetString(result.get(), "id", "r1");
    OperationPlan plan;
    plan.operation.set_id("op1");
    *plan.operation.mutable_metadata() = PackAny(*metadata);
    *plan.operation.mutable_response() = PackAny(*result);
    plan.pending_polls = 1;
    plan.poll_interval = "0";
    ASSERT_TRUE(fake_.Script(method, Reply::Operation(plan)));

    Client<Service> client(sdk_);
    auto op = client.template Call<M>(Ctx(), typename M::Request());
    ASSERT_TRUE(op.ok()) << op.error();
    EXPECT_FALSE(op->Abstract().Done());
    EXPECT_EQ(op->Metadata().SerializeAsString(), metadata->SerializeAsString());
    if (!M::kResourceIdField.empty()) {
      EXPECT_EQ(op->Abstract().ResourceID(), "r1");
    }
    auto response = op->Wait(Ctx());
    ASSERT_TRUE(response.ok()) << response.error();
    ASSERT_TRUE(response->has_value());
    EXPECT_EQ((*response)->SerializeAsString(), result->SerializeAsString());
    EXPECT_TRUE(op->Abstract().Done());
    EXPECT_EQ(fake_.Calls(fakes::FakeCloud::kOperationGet).size(), 2u);
  }

  static std::string TypeName(const pb::MessageLite& m) { return std::string(m.GetTypeName()); }

  std::shared_ptr<Sdk> sdk_;
};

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

TEST_F(ClientsTest, Compute) {
  PagesThrough2500<compute::DiskService, compute::DiskService::List>();
  ResolvesName<compute::DiskService>();
  ResolvesName<compute::InstanceGroupService>();
  WaitsForOperation<compute::DiskService, compute::DiskService::Create>();
  WaitsForOperation<compute::InstanceService, compute::InstanceService::Start>();
}

TEST_F(ClientsTest, Iam) {
  PagesThrough2500<iam::ServiceAccountService, iam::ServiceAccountService::List>();
  PagesThrough2500<iam::AccessKeyService, iam::AccessKeyService::List>();
  ResolvesName<iam::ServiceAccountService>();
  ResolvesName<iam::OAuthClientService>();
  ResolvesName<iam::FederationService>();
  WaitsForOperation<iam::ServiceAccountService, iam::ServiceAccountService::Create>();
  WaitsForOperation<iam::AccessKeyService, iam::AccessKeyService::Update>();
  WaitsForOperation<iam::FederatedCredentialService, iam::FederatedCredentialService::Create>();
}

TEST_F(ClientsTest, ResourceManager) {
  PagesThrough2500<resourcemanager::FolderService, resourcemanager::FolderService::List>();
  ResolvesName<resourcemanager::FolderService>();
  WaitsForOperation<resourcemanager::FolderService, resourcemanager::FolderService::Create>();
}

TEST_F(ClientsTest, Vpc) {
  PagesThrough2500<vpc::NetworkService, vpc::NetworkService::List>();
  ResolvesName<vpc::NetworkService>();
  ResolvesName<vpc::SubnetService>();
  ResolvesName<vpc::SecurityGroupService>();
  WaitsForOperation<vpc::NetworkService, vpc::NetworkService::Create>();
  WaitsForOperation<vpc::PrivateEndpointService, vpc::PrivateEndpointService::Create>();
}

TEST_F(ClientsTest, Dns) {
  PagesThrough2500<dns::DnsZoneService, dns::DnsZoneService::List>();
  ResolvesName<dns::DnsZoneService>();
  ResolvesName<dns::DnsFirewallService>();
  ResolvesName<dns::DnsInboundEndpointService>();
  WaitsForOperation<dns::DnsFirewallService, dns::DnsFirewallService::Create>();
}

TEST_F(ClientsTest, QuotaManager) {
  PagesThrough2500<quotamanager::QuotaRequestService, quotamanager::QuotaRequestService::List>();
  WaitsForOperation<quotamanager::QuotaRequestService, quotamanager::QuotaRequestService::Create>();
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
