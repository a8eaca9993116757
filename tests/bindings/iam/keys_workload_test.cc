// Wire shape of the access keys, ephemeral keys, federated credentials and
// OIDC federations: files and their imports, messages in file order, field
// numbers and types, reserved numbers, and the methods with their HTTP rules
// and operation types.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schema/pool.h"
#include "shape.h"

namespace tq {
namespace {

namespace pb = google::protobuf;
using bindings::testing::Imports;
using bindings::testing::MessageNames;
using bindings::testing::MethodShape;
using bindings::testing::Shape;

struct FileCase {
  std::string file;
  std::vector<std::string> imports;
  std::vector<std::string> messages;  // top-level, in file order
};

TEST(IamKeysWorkloadSchema, FilesImportsAndMessageOrder) {
  const std::vector<FileCase> cases = {
      {"tarvon/rozuz/iam/v1/awscompatibility/access_key.proto",
       {"google/protobuf/timestamp.proto"},
       {"AccessKey"}},
      {"tarvon/rozuz/iam/v1/awscompatibility/access_key_service.proto",
       {"google/api/annotations.proto", "google/protobuf/field_mask.proto",
        "tarvon/rozuz/api/operation.proto", "tarvon/rozuz/iam/v1/awscompatibility/access_key.proto",
        "tarvon/rozuz/operation/operation.proto", "tarvon/rozuz/validation.proto"},
       {"GetAccessKeyRequest", "ListAccessKeysRequest", "ListAccessKeysResponse",
        "CreateAccessKeyRequest", "CreateAccessKeyResponse", "UpdateAccessKeyRequest",
        "UpdateAccessKeyMetadata", "DeleteAccessKeyRequest", "DeleteAccessKeyMetadata",
        "ListAccessKeyOperationsRequest", "ListAccessKeyOperationsResponse"}},
      {"tarvon/rozuz/iam/v1/awscompatibility/temporary_access_key_service.proto",
       {"google/api/annotations.proto", "google/protobuf/duration.proto",
        "google/protobuf/timestamp.proto", "tarvon/rozuz/validation.proto"},
       {"CreateEphemeralAccessKeyRequest", "CreateEphemeralAccessKeyResponse"}},
      {"tarvon/rozuz/iam/v1/workload/federated_credential.proto",
       {"google/protobuf/timestamp.proto"},
       {"FederatedCredential"}},
      {"tarvon/rozuz/iam/v1/workload/federated_credential_service.proto",
       {"google/api/annotations.proto", "tarvon/rozuz/api/operation.proto",
        "tarvon/rozuz/iam/v1/workload/federated_credential.proto",
        "tarvon/rozuz/operation/operation.proto", "tarvon/rozuz/validation.proto"},
       {"GetFederatedCredentialRequest", "ListFederatedCredentialsRequest",
        "ListFederatedCredentialsResponse", "CreateFederatedCredentialRequest",
        "CreateFederatedCredentialMetadata", "DeleteFederatedCredentialRequest",
        "DeleteFederatedCredentialMetadata"}},
      {"tarvon/rozuz/iam/v1/workload/oidc/federation.proto",
       {"google/protobuf/timestamp.proto"},
       {"Federation"}},
      {"tarvon/rozuz/iam/v1/workload/oidc/federation_service.proto",
       {"google/api/annotations.proto", "google/protobuf/field_mask.proto",
        "tarvon/rozuz/access/access.proto", "tarvon/rozuz/api/operation.proto",
        "tarvon/rozuz/api/tools/options.proto",
        "tarvon/rozuz/iam/v1/workload/oidc/federation.proto",
        "tarvon/rozuz/operation/operation.proto", "tarvon/rozuz/validation.proto"},
       {"GetFederationRequest", "CreateFederationRequest", "CreateFederationMetadata",
        "UpdateFederationRequest", "UpdateFederationMetadata", "DeleteFederationRequest",
        "DeleteFederationMetadata", "ListFederationsRequest", "ListFederationsResponse"}},
  };
  for (const FileCase& c : cases) {
    const pb::FileDescriptor* f = schema::Pool()->FindFileByName(c.file);
    ASSERT_NE(f, nullptr) << c.file;
    EXPECT_EQ(f->syntax(), pb::FileDescriptor::SYNTAX_PROTO3) << c.file;
    EXPECT_EQ(Imports(f), c.imports) << c.file;
    EXPECT_EQ(MessageNames(f), c.messages) << c.file;
    EXPECT_EQ(f->enum_type_count(), 0) << c.file;
  }
}

TEST(IamKeysWorkloadSchema, Fields) {
  const std::string ts = ".google.protobuf.Timestamp";
  const std::string aws = "tarvon.rozuz.iam.v1.awscompatibility.";
  const std::string wl = "tarvon.rozuz.iam.v1.workload.";
  const std::string oidc = "tarvon.rozuz.iam.v1.workload.oidc.";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {aws + "AccessKey", "1 id string; 2 service_account_id string; 3 created_at " + ts +
                              "; 4 description string; 5 key_id string; 7 last_used_at " + ts +
                              "; reserved 6"},
      {aws + "GetAccessKeyRequest", "1 access_key_id string"},
      {aws + "ListAccessKeysRequest",
       "1 service_account_id string; 2 page_size int64; 3 page_token string"},
      {aws + "ListAccessKeysResponse",
       "1 access_keys repeated ." + aws + "AccessKey; 2 next_page_token string"},
      {aws + "CreateAccessKeyRequest", "1 service_account_id string; 2 description string"},
      {aws + "CreateAccessKeyResponse", "1 access_key ." + aws + "AccessKey; 2 secret string"},
      {aws + "UpdateAccessKeyRequest",
       "1 access_key_id string; 2 update_mask .google.protobuf.FieldMask; 3 description string"},
      {aws + "UpdateAccessKeyMetadata", "1 access_key_id string"},
      {aws + "DeleteAccessKeyRequest", "1 access_key_id string"},
      {aws + "DeleteAccessKeyMetadata", "1 access_key_id string"},
      {aws + "ListAccessKeyOperationsRequest",
       "1 access_key_id string; 2 page_size int64; 3 page_token string"},
      {aws + "ListAccessKeyOperationsResponse",
       "1 operations repeated .tarvon.rozuz.operation.Operation; 2 next_page_token string"},
      {aws + "CreateEphemeralAccessKeyRequest",
       "1 subject_id string; 2 session_name string; 3 policy string; 4 duration "
       ".google.protobuf.Duration"},
      {aws + "CreateEphemeralAccessKeyResponse",
       "1 access_key_id string; 2 secret string; 3 session_token string; 4 expires_at " + ts},
      {wl + "FederatedCredential",
       "1 id string; 2 service_account_id string; 3 federation_id string; "
       "4 external_subject_id string; 5 created_at " +
           ts},
      {wl + "GetFederatedCredentialRequest", "1 federated_credential_id string"},
      {wl + "ListFederatedCredentialsRequest",
       "1 service_account_id string; 2 page_size int64; 3 page_token string"},
      {wl + "ListFederatedCredentialsResponse",
       "1 federated_credentials repeated ." + wl + "FederatedCredential; 2 next_page_token string"},
      {wl + "CreateFederatedCredentialRequest",
       "1 service_account_id string; 2 federation_id string; 3 external_subject_id string"},
      {wl + "CreateFederatedCredentialMetadata", "1 federated_credential_id string"},
      {wl + "DeleteFederatedCredentialRequest", "1 federated_credential_id string"},
      {wl + "DeleteFederatedCredentialMetadata", "1 federated_credential_id string"},
      {oidc + "Federation",
       "1 id string; 2 name string; 3 folder_id string; 4 description string; 5 enabled bool; "
       "6 audiences repeated string; 7 issuer string; 8 jwks_url string; "
       "9 labels map<string,string>; 10 created_at " +
           ts},
      {oidc + "GetFederationRequest", "1 federation_id string"},
      {oidc + "CreateFederationRequest",
       "2 folder_id string; 3 name string; 4 description string; 5 disabled bool; "
       "6 audiences repeated string; 7 issuer string; 8 jwks_url string; "
       "9 labels map<string,string>; reserved 1"},
      {oidc + "CreateFederationMetadata", "1 federation_id string"},
      // No issuer: jwks_url and labels move down to 7 and 8.
      {oidc + "UpdateFederationRequest",
       "1 federation_id string; 2 update_mask .google.protobuf.FieldMask; 3 name string; "
       "4 description string; 5 disabled bool; 6 audiences repeated string; "
       "7 jwks_url string; 8 labels map<string,string>"},
      {oidc + "UpdateFederationMetadata", "1 federation_id string"},
      {oidc + "DeleteFederationRequest", "1 federation_id string"},
      {oidc + "DeleteFederationMetadata", "1 federation_id string"},
      {oidc + "ListFederationsRequest",
       "1 folder_id string; 2 page_size int64; 3 page_token string"},
      {oidc + "ListFederationsResponse",
       "1 federations repeated ." + oidc + "Federation; 2 next_page_token string"},
  };
  for (const auto& [type, want] : cases) {
    EXPECT_EQ(Shape(schema::FindMessage(type)), want) << type;
  }
  // Each map has its own entry message with the map-entry option.
  for (const std::string type :
       {oidc + "Federation", oidc + "CreateFederationRequest", oidc + "UpdateFederationRequest"}) {
    const pb::Descriptor* d = schema::FindMessage(type);
    ASSERT_NE(d, nullptr) << type;
    ASSERT_EQ(d->nested_type_count(), 1) << type;
    EXPECT_EQ(d->nested_type(0)->name(), "LabelsEntry");
    EXPECT_TRUE(d->nested_type(0)->options().map_entry());
    EXPECT_EQ(Shape(d->nested_type(0)), "1 key string; 2 value string");
  }
}

TEST(IamKeysWorkloadSchema, Methods) {
  const std::string aws = "tarvon.rozuz.iam.v1.awscompatibility.";
  const std::string wl = "tarvon.rozuz.iam.v1.workload.";
  const std::string oidc = "tarvon.rozuz.iam.v1.workload.oidc.";
  const std::string op = "tarvon.rozuz.operation.Operation";
  const std::string acc = "tarvon.rozuz.access.";
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {aws + "AccessKeyService",
       {
           "List(" + aws + "ListAccessKeysRequest) " + aws +
               "ListAccessKeysResponse GET /iam/aws-compatibility/v1/accessKeys",
           "Get(" + aws + "GetAccessKeyRequest) " + aws +
               "AccessKey GET /iam/aws-compatibility/v1/accessKeys/{access_key_id}",
           "Create(" + aws + "CreateAccessKeyRequest) " + aws +
               "CreateAccessKeyResponse POST /iam/aws-compatibility/v1/accessKeys body=*",
           "Update(" + aws + "UpdateAccessKeyRequest) " + op +
               " PATCH /iam/aws-compatibility/v1/accessKeys/{access_key_id} body=* "
               "op=UpdateAccessKeyMetadata/AccessKey",
           "Delete(" + aws + "DeleteAccessKeyRequest) " + op +
               " DELETE /iam/aws-compatibility/v1/accessKeys/{access_key_id} "
               "op=DeleteAccessKeyMetadata/google.protobuf.Empty",
           "ListOperations(" + aws + "ListAccessKeyOperationsRequest) " + aws +
               "ListAccessKeyOperationsResponse GET "
               "/iam/aws-compatibility/v1/accessKeys/{access_key_id}/operations",
       }},
      {aws + "TemporaryAccessKeyService",
       {
           "CreateEphemeral(" + aws + "CreateEphemeralAccessKeyRequest) " + aws +
               "CreateEphemeralAccessKeyResponse POST "
               "/iam/aws-compatibility/v1/ephemeralAccessKeys body=*",
       }},
      {wl + "FederatedCredentialService",
       {
           "Get(" + wl + "GetFederatedCredentialRequest) " + wl +
               "FederatedCredential GET "
               "/iam/v1/workload/federatedCredentials/{federated_credential_id}",
           "List(" + wl + "ListFederatedCredentialsRequest) " + wl +
               "ListFederatedCredentialsResponse GET /iam/v1/workload/federatedCredentials",
           "Create(" + wl + "CreateFederatedCredentialRequest) " + op +
               " POST /iam/v1/workload/federatedCredentials body=* "
               "op=CreateFederatedCredentialMetadata/FederatedCredential",
           "Delete(" + wl + "DeleteFederatedCredentialRequest) " + op +
               " DELETE /iam/v1/workload/federatedCredentials/{federated_credential_id} "
               "op=DeleteFederatedCredentialMetadata/google.protobuf.Empty",
       }},
      {oidc + "FederationService",
       {
           "Get(" + oidc + "GetFederationRequest) " + oidc +
               "Federation GET /iam/v1/workload/oidc/federations/{federation_id}",
           "Create(" + oidc + "CreateFederationRequest) " + op +
               " POST /iam/v1/workload/oidc/federations body=* "
               "op=CreateFederationMetadata/Federation",
           "Update(" + oidc + "UpdateFederationRequest) " + op +
               " PATCH /iam/v1/workload/oidc/federations/{federation_id} body=* "
               "op=UpdateFederationMetadata/Federation",
           "Delete(" + oidc + "DeleteFederationRequest) " + op +
               " DELETE /iam/v1/workload/oidc/federations/{federation_id} "
               "op=DeleteFederationMetadata/google.protobuf.Empty",
           "List(" + oidc + "ListFederationsRequest) " + oidc +
               "ListFederationsResponse GET /iam/v1/workload/oidc/federations",
           "ListAccessBindings(" + acc + "ListAccessBindingsRequest) " + acc +
               "ListAccessBindingsResponse GET "
               "/iam/v1/workload/oidc/federations/{resource_id}:listAccessBindings",
           // The access types are named relative to the access package.
           "SetAccessBindings(" + acc + "SetAccessBindingsRequest) " + op +
               " POST /iam/v1/workload/oidc/federations/{resource_id}:setAccessBindings body=* "
               "op=access.SetAccessBindingsMetadata/access.AccessBindingsOperationResult",
           "UpdateAccessBindings(" + acc + "UpdateAccessBindingsRequest) " + op +
               " POST /iam/v1/workload/oidc/federations/{resource_id}:updateAccessBindings "
               "body=* "
               "op=access.UpdateAccessBindingsMetadata/access.AccessBindingsOperationResult",
       }},
  };
  for (const auto& [name, want] : cases) {
    const pb::ServiceDescriptor* s = schema::Pool()->FindServiceByName(name);
    ASSERT_NE(s, nullptr) << name;
    std::vector<std::string> have;
    for (int i = 0; i < s->method_count(); ++i) {
      EXPECT_FALSE(s->method(i)->client_streaming() || s->method(i)->server_streaming());
      have.push_back(MethodShape(s->method(i)));
    }
    EXPECT_EQ(have, want) << name;
  }
}

}  // namespace
}  // namespace tq
