// Every row of every typed client against the schema: the method exists, its
// types are the row's, operations carry the option's types, lists page over
// their first field, resolvers fill fields the list request has.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "schema/options.h"
#include "sdk/services/all_services.h"

namespace tq::sdk::services {
namespace {

namespace pb = google::protobuf;

std::string TypeOf(const pb::MessageLite& m) { return std::string(m.GetTypeName()); }
std::string NameOr(const pb::Descriptor* d, const char* fallback) {
  return d ? d->full_name() : fallback;
}

template <class Service>
void CheckService(int* rows) {
  const pb::ServiceDescriptor* service =
      schema::Pool()->FindServiceByName(std::string(Service::kName));
  ASSERT_NE(service, nullptr) << Service::kName;
  int count = 0;
  ForEachRow<Service>([&]<class M>() {
    ++count;
    const std::string full = Client<Service>::FullName(M::kName);
    SCOPED_TRACE(full);
    const pb::MethodDescriptor* m = service->FindMethodByName(std::string(M::kName));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->full_name(), full);
    EXPECT_EQ(m->input_type()->full_name(), TypeOf(typename M::Request()));
    EXPECT_EQ(m->output_type()->full_name(), TypeOf(typename M::Response()));
    schema::OperationTypes op;
    bool is_operation = schema::GetOperationTypes(m, &op);
    EXPECT_EQ(is_operation, M::kKind == RpcKind::kOperation);
    if constexpr (M::kKind == RpcKind::kOperation) {
      EXPECT_EQ(NameOr(op.metadata, "google.protobuf.Empty"), TypeOf(typename M::Metadata()));
      EXPECT_EQ(NameOr(op.response, "google.protobuf.Empty"), TypeOf(typename M::Result()));
      if (!M::kResourceIdField.empty()) {
        ASSERT_NE(op.metadata, nullptr);
        auto* field = op.metadata->FindFieldByName(std::string(M::kResourceIdField));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->type(), pb::FieldDescriptor::TYPE_STRING);
      }
    }
    if constexpr (M::kKind == RpcKind::kPaged || M::kKind == RpcKind::kSinglePage) {
      ASSERT_GT(m->output_type()->field_count(), 0);
      const pb::FieldDescriptor* items = m->output_type()->field(0);
      EXPECT_TRUE(items->is_repeated());
      ASSERT_NE(items->message_type(), nullptr);
      EXPECT_EQ(items->message_type()->full_name(), TypeOf(typename M::ItemType()));
      bool paged = m->input_type()->FindFieldByName("page_size") &&
                   m->input_type()->FindFieldByName("page_token") &&
                   m->output_type()->FindFieldByName("next_page_token");
      EXPECT_EQ(paged, M::kKind == RpcKind::kPaged);
    }
  });
  // A client covers every RPC of its service.
  EXPECT_EQ(count, service->method_count()) << Service::kName;
  *rows += count;

  if constexpr (requires { Service::kResolver; }) {
    using L = typename Service::ResolveBy;
    static_assert(L::kKind == RpcKind::kPaged);
    const pb::Descriptor* request = schema::FindMessage(TypeOf(typename L::Request()));
    ASSERT_NE(request, nullptr);
    EXPECT_NE(request->FindFieldByName(std::string(Service::kResolver.scope_field)), nullptr)
        << Service::kName;
    const pb::Descriptor* item = schema::FindMessage(TypeOf(typename L::ItemType()));
    EXPECT_NE(item->FindFieldByName("id"), nullptr);
    EXPECT_NE(item->FindFieldByName("name"), nullptr);
  }
}

TEST(ServicesRowsTest, EveryRowMatchesTheSchema) {
  int rows = 0;
  ForEachService<AllServices>([&]<class Service>() { CheckService<Service>(&rows); });
  EXPECT_GT(rows, 300);
}

// The compute, IAM, resource-manager, VPC, DNS and quota clients.
using Families =
    decltype(std::tuple_cat(compute::Services(), iam::Services(), resourcemanager::Services(),
                            vpc::Services(), dns::Services(), quotamanager::Services()));

// "OAuthClient" -> "o_auth_client": split before every capital letter.
std::string Snake(std::string_view word) {
  std::string out;
  for (char c : word) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      if (!out.empty()) out += '_';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

struct IdCounts {
  int with = 0, without = 0;
  std::set<std::string> without_names;  // "Service.Rpc"
};

// The resource id of the IAM, resource-manager, VPC, DNS and quota clients:
// the metadata field named after the client's resource word, where the
// metadata has one.
template <class Service>
void CheckWordRule(IdCounts* n) {
  std::string_view name = Service::kName;
  std::string service = std::string(name.substr(name.rfind('.') + 1));
  const std::string word = service.substr(0, service.size() - std::string("Service").size());
  ForEachRow<Service>([&]<class M>() {
    if constexpr (M::kKind == RpcKind::kOperation) {
      const pb::Descriptor* metadata = schema::FindMessage(TypeOf(typename M::Metadata()));
      ASSERT_NE(metadata, nullptr);
      const std::string field = Snake(word) + "_id";
      const bool has = metadata->FindFieldByName(field) != nullptr;
      EXPECT_EQ(M::kResourceIdField, has ? field : "") << service << "." << M::kName;
      if (M::kResourceIdField.empty()) {
        ++n->without;
        n->without_names.insert(service + "." + std::string(M::kName));
      } else {
        ++n->with;
        // That field is the metadata's first one.
        EXPECT_EQ(metadata->field(0)->name(), field) << service << "." << M::kName;
      }
    }
  });
}

TEST(ServicesRowsTest, ResourceIdsByTheResourceWord) {
  IdCounts n;
  auto check = [&]<class Service>() { CheckWordRule<Service>(&n); };
  ForEachService<iam::Services>(check);
  ForEachService<resourcemanager::Services>(check);
  ForEachService<vpc::Services>(check);
  ForEachService<dns::Services>(check);
  ForEachService<quotamanager::Services>(check);
  EXPECT_EQ(n.with, 68);
  EXPECT_EQ(n.without, 30);
  const std::set<std::string> access = {"SetAccessBindings", "UpdateAccessBindings"};
  std::set<std::string> want = {
      "OAuthClientService.Create",       "OAuthClientService.Update",
      "OAuthClientService.Delete",       "OAuthClientSecretService.Create",
      "OAuthClientSecretService.Delete", "RefreshTokenService.Revoke",
      "ServiceControlService.Enable",    "ServiceControlService.Disable",
      "DnsZoneService.UpdateRecordSets", "DnsZoneService.UpsertRecordSets"};
  for (const char* s :
       {"ServiceAccountService", "FederationService", "RozuzService", "FolderService",
        "DnsZoneService", "DnsFirewallService", "DnsInboundEndpointService"}) {
    for (const std::string& rpc : access) want.insert(std::string(s) + "." + rpc);
  }
  for (const char* s : {"RozuzService", "FolderService"}) {
    for (const char* rpc :
         {"BindAccessPolicy", "UnbindAccessPolicy", "UpdateAccessPolicyBindingParameters"}) {
      want.insert(std::string(s) + "." + rpc);
    }
  }
  EXPECT_EQ(n.without_names, want);
}

// The compute clients read the metadata's first field, except for the
// access-binding changes and operations whose schema names no metadata.
TEST(ServicesRowsTest, ComputeResourceIdsAreTheFirstField) {
  int with = 0, without = 0;
  ForEachService<compute::Services>([&]<class Service>() {
    const pb::ServiceDescriptor* service =
        schema::Pool()->FindServiceByName(std::string(Service::kName));
    ASSERT_NE(service, nullptr);
    ForEachRow<Service>([&]<class M>() {
      if constexpr (M::kKind == RpcKind::kOperation) {
        schema::OperationTypes op;
        ASSERT_TRUE(
            schema::GetOperationTypes(service->FindMethodByName(std::string(M::kName)), &op));
        std::string want;
        if (op.metadata != nullptr && M::kName != "SetAccessBindings" &&
            M::kName != "UpdateAccessBindings" && op.metadata->field_count() > 0) {
          want = op.metadata->field(0)->name();
        }
        EXPECT_EQ(M::kResourceIdField, want) << Service::kName << "." << M::kName;
        (want.empty() ? without : with)++;
      }
    });
  });
  EXPECT_GT(with, 0);
  EXPECT_GT(without, 0);
}

// Which lists have a paging iterator, which fetch one page, and which stay
// plain calls.
TEST(ServicesRowsTest, ListKinds) {
  std::set<std::string> single, plain_lists;
  auto collect = [&]<class Service>() {
    ForEachRow<Service>([&]<class M>() {
      const std::string name = std::string(Service::kName) + "." + std::string(M::kName);
      if constexpr (M::kKind == RpcKind::kSinglePage) single.insert(name);
      if constexpr (M::kKind == RpcKind::kUnary) {
        if (M::kName.rfind("List", 0) == 0) plain_lists.insert(name);
      }
    });
  };
  ForEachService<Families>(collect);
  EXPECT_EQ(single,
            (std::set<std::string>{
                "tarvon.rozuz.iam.v1.OAuthClientService.ListProfiles",
                "tarvon.rozuz.vpc.v1.privatelink.PrivateEndpointService.ListTarvonRozuzServices"}));
  EXPECT_EQ(plain_lists, (std::set<std::string>{
                             "tarvon.rozuz.compute.v1.DiskTypeService.List",
                             "tarvon.rozuz.compute.v1.HostTypeService.List",
                             "tarvon.rozuz.compute.v1.ZoneService.List",
                             "tarvon.rozuz.iam.v1.ApiKeyService.ListScopes",
                             "tarvon.rozuz.quotamanager.v1.QuotaLimitService.List",
                             "tarvon.rozuz.quotamanager.v1.QuotaLimitService.ListServices",
                         }));
}

// The resources with a name resolver, their object-type word and scope.
TEST(ServicesRowsTest, Resolvers) {
  std::set<std::string> have;
  ForEachService<Families>([&]<class Service>() {
    if constexpr (requires { Service::kResolver; }) {
      have.insert(std::string(Service::kResolver.object_type) + " " +
                  std::string(Service::kResolver.scope_field) +
                  (Service::kResolver.scope == Scope::kCloud ? " cloud" : " folder"));
      // The list the resolver pages through is the service's List.
      EXPECT_EQ(Service::ResolveBy::kName, "List") << Service::kName;
    }
  });
  EXPECT_EQ(have, (std::set<std::string>{
                      // IAM, resource manager, VPC, DNS.
                      "ServiceAccount folder_id folder", "OAuthClient folder_id folder",
                      "Federation folder_id folder", "Folder rozuz_id cloud",
                      "Network folder_id folder", "SecurityGroup folder_id folder",
                      "Subnet folder_id folder", "DnsZone folder_id folder",
                      "DnsFirewall folder_id folder", "DnsInboundEndpoint folder_id folder",
                      // Compute.
                      "Disk folder_id folder", "DiskPlacementGroup folder_id folder",
                      "Filesystem folder_id folder", "GpuCluster folder_id folder",
                      "HostGroup folder_id folder", "Image folder_id folder",
                      "Instance folder_id folder", "PlacementGroup folder_id folder",
                      "ReservedInstancePool folder_id folder", "Snapshot folder_id folder",
                      "SnapshotSchedule folder_id folder", "InstanceGroup folder_id folder"}));
}

}  // namespace
}  // namespace tq::sdk::services
