// Shape of the IAM packages as the pool serves them: services and RPCs in
// order, the operation types of the operation-returning RPCs, and enum names.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "schema/options.h"
#include "schema/pool.h"
#include "tarvon/rozuz/api/tools/options.pb.h"

namespace tq {
namespace {

namespace pb = google::protobuf;

struct ServiceRpcs {
  const char* file;
  const char* service;
  std::vector<std::string> rpcs;
};

const std::vector<ServiceRpcs>& Services() {
  static const auto* services = new std::vector<ServiceRpcs>{
      {"iam/v1/access_analyzer_service",
       "iam.v1.AccessAnalyzerService",
       {"ListSubjectAccessBindings"}},
      {"iam/v1/access_policy_template_service", "iam.v1.AccessPolicyTemplateService", {"List"}},
      {"iam/v1/api_key_service",
       "iam.v1.ApiKeyService",
       {"List", "Get", "Create", "Update", "Delete", "ListOperations", "ListScopes"}},
      {"iam/v1/awscompatibility/access_key_service",
       "iam.v1.awscompatibility.AccessKeyService",
       {"List", "Get", "Create", "Update", "Delete", "ListOperations"}},
      {"iam/v1/awscompatibility/temporary_access_key_service",
       "iam.v1.awscompatibility.TemporaryAccessKeyService",
       {"CreateEphemeral"}},
      {"iam/v1/iam_token_service",
       "iam.v1.IamTokenService",
       {"Create", "CreateForServiceAccount", "Revoke"}},
      {"iam/v1/key_service",
       "iam.v1.KeyService",
       {"Get", "List", "Create", "Update", "Delete", "ListOperations"}},
      {"iam/v1/oauth_client_secret_service",
       "iam.v1.OAuthClientSecretService",
       {"Get", "List", "Create", "Delete"}},
      {"iam/v1/oauth_client_service",
       "iam.v1.OAuthClientService",
       {"Get", "List", "ListProfiles", "Create", "Update", "Delete"}},
      {"iam/v1/refresh_token_service", "iam.v1.RefreshTokenService", {"List", "Revoke"}},
      {"iam/v1/role_service", "iam.v1.RoleService", {"Get", "List"}},
      {"iam/v1/service_account_service",
       "iam.v1.ServiceAccountService",
       {"Get", "List", "Create", "Update", "Delete", "ListAccessBindings", "SetAccessBindings",
        "UpdateAccessBindings", "ListOperations", "Suspend", "Reactivate"}},
      {"iam/v1/service_control_service",
       "iam.v1.ServiceControlService",
       {"Get", "List", "Enable", "Disable", "ResolveAgent"}},
      {"iam/v1/subject_details_service",
       "iam.v1.SubjectDetailsService",
       {"Get", "List", "BatchGet"}},
      {"iam/v1/tarvon_tessaly_user_account_service",
       "iam.v1.TarvonTessalyUserAccountService",
       {"GetByLogin"}},
      {"iam/v1/user_account_service", "iam.v1.UserAccountService", {"Get"}},
      {"iam/v1/workload/federated_credential_service",
       "iam.v1.workload.FederatedCredentialService",
       {"Get", "List", "Create", "Delete"}},
      {"iam/v1/workload/oidc/federation_service",
       "iam.v1.workload.oidc.FederationService",
       {"Get", "Create", "Update", "Delete", "List", "ListAccessBindings", "SetAccessBindings",
        "UpdateAccessBindings"}},
  };
  return *services;
}

TEST(IamSchema, ServicesAndRpcs) {
  size_t rpcs = 0;
  for (const ServiceRpcs& s : Services()) {
    const std::string file = std::string("tarvon/rozuz/") + s.file + ".proto";
    const pb::FileDescriptor* f = schema::Pool()->FindFileByName(file);
    ASSERT_NE(f, nullptr) << file;
    ASSERT_EQ(f->service_count(), 1) << file;
    const pb::ServiceDescriptor* service = f->service(0);
    EXPECT_EQ(service->full_name(), std::string("tarvon.rozuz.") + s.service);
    std::vector<std::string> have;
    for (int i = 0; i < service->method_count(); ++i) have.push_back(service->method(i)->name());
    EXPECT_EQ(have, s.rpcs) << s.service;
    rpcs += s.rpcs.size();
  }
  EXPECT_EQ(Services().size(), 18u);
  EXPECT_EQ(rpcs, 72u);

  // No other file of the IAM packages declares a service.
  size_t with_service = 0;
  for (const std::string& name : schema::AllFileNames()) {
    if (name.rfind("tarvon/rozuz/iam/", 0) != 0) continue;
    const pb::FileDescriptor* f = schema::Pool()->FindFileByName(name);
    ASSERT_NE(f, nullptr) << name;
    with_service += f->service_count();
  }
  EXPECT_EQ(with_service, Services().size());
}

// Every operation-returning RPC of the IAM packages names types the pool has.
TEST(IamSchema, OperationTypesResolve) {
  for (const ServiceRpcs& s : Services()) {
    const pb::ServiceDescriptor* service =
        schema::Pool()->FindServiceByName(std::string("tarvon.rozuz.") + s.service);
    ASSERT_NE(service, nullptr) << s.service;
    for (int i = 0; i < service->method_count(); ++i) {
      const pb::MethodDescriptor* m = service->method(i);
      if (m->output_type()->full_name() != "tarvon.rozuz.operation.Operation") continue;
      schema::OperationTypes types;
      ASSERT_TRUE(schema::GetOperationTypes(m, &types)) << m->full_name();
      EXPECT_NE(types.metadata, nullptr) << m->full_name() << " " << types.metadata_name;
      EXPECT_NE(types.response, nullptr) << m->full_name() << " " << types.response_name;
    }
  }
}

TEST(IamSchema, ApiKeyOperationTypes) {
  const pb::ServiceDescriptor* service =
      schema::Pool()->FindServiceByName("tarvon.rozuz.iam.v1.ApiKeyService");
  ASSERT_NE(service, nullptr);
  for (auto [rpc, metadata, response] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"Update", "tarvon.rozuz.iam.v1.UpdateApiKeyMetadata", "tarvon.rozuz.iam.v1.ApiKey"},
           {"Delete", "tarvon.rozuz.iam.v1.DeleteApiKeyMetadata", "google.protobuf.Empty"}}) {
    schema::OperationTypes types;
    ASSERT_TRUE(schema::GetOperationTypes(service->FindMethodByName(rpc), &types)) << rpc;
    ASSERT_NE(types.metadata, nullptr) << rpc;
    ASSERT_NE(types.response, nullptr) << rpc;
    EXPECT_EQ(types.metadata->full_name(), metadata);
    EXPECT_EQ(types.response->full_name(), response);
    // The resource id of the operation is the metadata's only field.
    ASSERT_EQ(types.metadata->field_count(), 1) << metadata;
    EXPECT_EQ(types.metadata->field(0)->name(), "api_key_id");
    EXPECT_EQ(types.metadata->field(0)->number(), 1);
    EXPECT_EQ(types.metadata->field(0)->type(), pb::FieldDescriptor::TYPE_STRING);
  }
  const pb::FileDescriptor* f = service->file();
  EXPECT_EQ(f->message_type_count(), 13);
}

TEST(IamSchema, EnumNames) {
  struct EnumCase {
    const char* type;
    std::vector<std::pair<int, std::string>> values;  // in declaration order
  };
  const std::vector<EnumCase> cases = {
      {"tarvon.rozuz.iam.v1.Key.Algorithm",
       {{0, "ALGORITHM_UNSPECIFIED"}, {1, "RSA_2048"}, {2, "RSA_4096"}}},
      {"tarvon.rozuz.iam.v1.KeyFormat", {{0, "PEM_FILE"}}},
      {"tarvon.rozuz.iam.v1.RefreshToken.ProtectionLevel",
       {{0, "PROTECTION_LEVEL_UNSPECIFIED"},
        {1, "NO_PROTECTION"},
        {2, "INSECURE_KEY_DPOP"},
        {3, "SECURE_KEY_DPOP"}}},
      {"tarvon.rozuz.iam.v1.Service.Status",
       {{0, "STATUS_UNSPECIFIED"},
        {1, "ENABLED"},
        {3, "DISABLED"},
        {4, "ENABLING"},
        {7, "DISABLING"},
        {8, "ERROR"},
        {2, "PAUSED"},
        {6, "PAUSING"},
        {5, "RESUMING"},
        {9, "DEFAULT"}}},
  };
  for (const EnumCase& c : cases) {
    const pb::EnumDescriptor* e = schema::Pool()->FindEnumTypeByName(c.type);
    ASSERT_NE(e, nullptr) << c.type;
    ASSERT_EQ(e->value_count(), static_cast<int>(c.values.size())) << c.type;
    for (int i = 0; i < e->value_count(); ++i) {
      EXPECT_EQ(e->value(i)->number(), c.values[i].first) << c.type << " " << i;
      EXPECT_EQ(schema::EnumName(e, c.values[i].first), c.values[i].second) << c.type;
    }
  }
  // The key format lives beside the requests that carry it.
  const pb::EnumDescriptor* format =
      schema::Pool()->FindEnumTypeByName("tarvon.rozuz.iam.v1.KeyFormat");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->file()->name(), "tarvon/rozuz/iam/v1/key_service.proto");
}

// Messages live in the file of the service that uses them; the resource
// reference file holds the reference alone.
TEST(IamSchema, MessagesPerFile) {
  for (auto [file, messages] : std::vector<std::pair<std::string, int>>{
           {"resource", 1},
           {"access_analyzer_service", 3},
           {"access_policy_template_service", 2},
           {"subject_details_service", 6},
           {"api_key_service", 13},
           {"key", 1},
           {"awscompatibility/temporary_access_key_service", 2},
           {"workload/federated_credential_service", 7},
       }) {
    const std::string name = "tarvon/rozuz/iam/v1/" + file + ".proto";
    const pb::FileDescriptor* f = schema::Pool()->FindFileByName(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(f->message_type_count(), messages) << name;
  }
}

TEST(IamSchema, LintOptions) {
  namespace tools = tarvon::rozuz::api::tools;
  std::vector<std::string> http_verb;
  for (const ServiceRpcs& s : Services()) {
    const pb::ServiceDescriptor* service =
        schema::Pool()->FindServiceByName(std::string("tarvon.rozuz.") + s.service);
    ASSERT_NE(service, nullptr) << s.service;
    for (int i = 0; i < service->method_count(); ++i) {
      const pb::MethodDescriptor* m = service->method(i);
      if (m->options().GetExtension(tools::method).lint_skip().http_verb()) {
        http_verb.push_back(service->name() + "." + m->name());
      }
    }
  }
  EXPECT_THAT(http_verb,
              ::testing::UnorderedElementsAre("ServiceAccountService.UpdateAccessBindings",
                                              "FederationService.UpdateAccessBindings"));
  const pb::EnumDescriptor* format =
      schema::Pool()->FindEnumTypeByName("tarvon.rozuz.iam.v1.KeyFormat");
  ASSERT_NE(format, nullptr);
  EXPECT_TRUE(format->options().GetExtension(tools::enumeration).lint_skip().unspecified_value());
}

}  // namespace
}  // namespace tq
