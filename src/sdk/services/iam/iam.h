// The IAM services, with the access keys and workload identity. Rows written by tq_services_rowgen
// from the schema.
#pragma once

#include <string_view>

#include "google/protobuf/empty.pb.h"
#include "sdk/services/client.h"
#include "sdk/services/resolver.h"
#include "sdk/services/rpc.h"
#include "tarvon/rozuz/access/access.pb.h"
#include "tarvon/rozuz/iam/subject.pb.h"
#include "tarvon/rozuz/iam/v1/access_analyzer_service.pb.h"
#include "tarvon/rozuz/iam/v1/access_policy_template_service.pb.h"
#include "tarvon/rozuz/iam/v1/api_key.pb.h"
#include "tarvon/rozuz/iam/v1/api_key_service.pb.h"
#include "tarvon/rozuz/iam/v1/awscompatibility/access_key.pb.h"
#include "tarvon/rozuz/iam/v1/awscompatibility/access_key_service.pb.h"
#include "tarvon/rozuz/iam/v1/awscompatibility/temporary_access_key_service.pb.h"
#include "tarvon/rozuz/iam/v1/iam_token_service.pb.h"
#include "tarvon/rozuz/iam/v1/key.pb.h"
#include "tarvon/rozuz/iam/v1/key_service.pb.h"
#include "tarvon/rozuz/iam/v1/oauth_client.pb.h"
#include "tarvon/rozuz/iam/v1/oauth_client_secret.pb.h"
#include "tarvon/rozuz/iam/v1/oauth_client_secret_service.pb.h"
#include "tarvon/rozuz/iam/v1/oauth_client_service.pb.h"
#include "tarvon/rozuz/iam/v1/refresh_token.pb.h"
#include "tarvon/rozuz/iam/v1/refresh_token_service.pb.h"
#include "tarvon/rozuz/iam/v1/role.pb.h"
#include "tarvon/rozuz/iam/v1/role_service.pb.h"
#include "tarvon/rozuz/iam/v1/service_account.pb.h"
#include "tarvon/rozuz/iam/v1/service_account_service.pb.h"
#include "tarvon/rozuz/iam/v1/service_control.pb.h"
#include "tarvon/rozuz/iam/v1/service_control_service.pb.h"
#include "tarvon/rozuz/iam/v1/subject_details_service.pb.h"
#include "tarvon/rozuz/iam/v1/tarvon_tessaly_user_account_service.pb.h"
#include "tarvon/rozuz/iam/v1/user_account.pb.h"
#include "tarvon/rozuz/iam/v1/user_account_service.pb.h"
#include "tarvon/rozuz/iam/v1/workload/federated_credential.pb.h"
#include "tarvon/rozuz/iam/v1/workload/federated_credential_service.pb.h"
#include "tarvon/rozuz/iam/v1/workload/oidc/federation.pb.h"
#include "tarvon/rozuz/iam/v1/workload/oidc/federation_service.pb.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::sdk::services::iam {

struct AccessAnalyzerService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.AccessAnalyzerService";
  using ListSubjectAccessBindings =
      Paged<"ListSubjectAccessBindings", tarvon::rozuz::iam::v1::ListSubjectAccessBindingsRequest,
            tarvon::rozuz::iam::v1::ListSubjectAccessBindingsResponse,
            tarvon::rozuz::iam::v1::SubjectAccessBinding>;
  using Rpcs = RpcList<ListSubjectAccessBindings>;
};
using AccessAnalyzerClient = Client<AccessAnalyzerService>;

struct AccessPolicyTemplateService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.AccessPolicyTemplateService";
  using List = Paged<"List", tarvon::rozuz::iam::v1::ListAccessPolicyTemplatesRequest,
                     tarvon::rozuz::iam::v1::ListAccessPolicyTemplatesResponse,
                     tarvon::rozuz::access::AccessPolicy>;
  using Rpcs = RpcList<List>;
};
using AccessPolicyTemplateClient = Client<AccessPolicyTemplateService>;

struct ApiKeyService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.ApiKeyService";
  using List = Paged<"List", tarvon::rozuz::iam::v1::ListApiKeysRequest,
                     tarvon::rozuz::iam::v1::ListApiKeysResponse, tarvon::rozuz::iam::v1::ApiKey>;
  using Get =
      Unary<"Get", tarvon::rozuz::iam::v1::GetApiKeyRequest, tarvon::rozuz::iam::v1::ApiKey>;
  using Create = Unary<"Create", tarvon::rozuz::iam::v1::CreateApiKeyRequest,
                       tarvon::rozuz::iam::v1::CreateApiKeyResponse>;
  using Update = Op<"Update", tarvon::rozuz::iam::v1::UpdateApiKeyRequest,
                    tarvon::rozuz::iam::v1::UpdateApiKeyMetadata, tarvon::rozuz::iam::v1::ApiKey,
                    "api_key_id">;
  using Delete =
      Op<"Delete", tarvon::rozuz::iam::v1::DeleteApiKeyRequest,
         tarvon::rozuz::iam::v1::DeleteApiKeyMetadata, google::protobuf::Empty, "api_key_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::iam::v1::ListApiKeyOperationsRequest,
            tarvon::rozuz::iam::v1::ListApiKeyOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListScopes = Unary<"ListScopes", tarvon::rozuz::iam::v1::ListApiKeyScopesRequest,
                           tarvon::rozuz::iam::v1::ListApiKeyScopesResponse>;
  using Rpcs = RpcList<List, Get, Create, Update, Delete, ListOperations, ListScopes>;
};
using ApiKeyClient = Client<ApiKeyService>;

struct IamTokenService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.IamTokenService";
  using Create = Unary<"Create", tarvon::rozuz::iam::v1::CreateIamTokenRequest,
                       tarvon::rozuz::iam::v1::CreateIamTokenResponse>;
  using CreateForServiceAccount =
      Unary<"CreateForServiceAccount",
            tarvon::rozuz::iam::v1::CreateIamTokenForServiceAccountRequest,
            tarvon::rozuz::iam::v1::CreateIamTokenResponse>;
  using Revoke = Unary<"Revoke", tarvon::rozuz::iam::v1::RevokeIamTokenRequest,
                       tarvon::rozuz::iam::v1::RevokeIamTokenResponse>;
  using Rpcs = RpcList<Create, CreateForServiceAccount, Revoke>;
};
using IamTokenClient = Client<IamTokenService>;

struct KeyService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.KeyService";
  using Get = Unary<"Get", tarvon::rozuz::iam::v1::GetKeyRequest, tarvon::rozuz::iam::v1::Key>;
  using List = Paged<"List", tarvon::rozuz::iam::v1::ListKeysRequest,
                     tarvon::rozuz::iam::v1::ListKeysResponse, tarvon::rozuz::iam::v1::Key>;
  using Create = Unary<"Create", tarvon::rozuz::iam::v1::CreateKeyRequest,
                       tarvon::rozuz::iam::v1::CreateKeyResponse>;
  using Update =
      Op<"Update", tarvon::rozuz::iam::v1::UpdateKeyRequest,
         tarvon::rozuz::iam::v1::UpdateKeyMetadata, tarvon::rozuz::iam::v1::Key, "key_id">;
  using Delete = Op<"Delete", tarvon::rozuz::iam::v1::DeleteKeyRequest,
                    tarvon::rozuz::iam::v1::DeleteKeyMetadata, google::protobuf::Empty, "key_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::iam::v1::ListKeyOperationsRequest,
            tarvon::rozuz::iam::v1::ListKeyOperationsResponse, tarvon::rozuz::operation::Operation>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListOperations>;
};
using KeyClient = Client<KeyService>;

struct OAuthClientSecretService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.OAuthClientSecretService";
  using Get = Unary<"Get", tarvon::rozuz::iam::v1::GetOAuthClientSecretRequest,
                    tarvon::rozuz::iam::v1::OAuthClientSecret>;
  using List = Paged<"List", tarvon::rozuz::iam::v1::ListOAuthClientSecretsRequest,
                     tarvon::rozuz::iam::v1::ListOAuthClientSecretsResponse,
                     tarvon::rozuz::iam::v1::OAuthClientSecret>;
  using Create = Op<"Create", tarvon::rozuz::iam::v1::CreateOAuthClientSecretRequest,
                    tarvon::rozuz::iam::v1::CreateOAuthClientSecretMetadata,
                    tarvon::rozuz::iam::v1::CreateOAuthClientSecretResponse>;
  using Delete =
      Op<"Delete", tarvon::rozuz::iam::v1::DeleteOAuthClientSecretRequest,
         tarvon::rozuz::iam::v1::DeleteOAuthClientSecretMetadata, google::protobuf::Empty>;
  using Rpcs = RpcList<Get, List, Create, Delete>;
};
using OAuthClientSecretClient = Client<OAuthClientSecretService>;

struct OAuthClientService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.OAuthClientService";
  using Get = Unary<"Get", tarvon::rozuz::iam::v1::GetOAuthClientRequest,
                    tarvon::rozuz::iam::v1::OAuthClient>;
  using List = Paged<"List", tarvon::rozuz::iam::v1::ListOAuthClientsRequest,
                     tarvon::rozuz::iam::v1::ListOAuthClientsResponse,
                     tarvon::rozuz::iam::v1::OAuthClientListView>;
  using ListProfiles =
      SinglePage<"ListProfiles", tarvon::rozuz::iam::v1::ListProfilesRequest,
                 tarvon::rozuz::iam::v1::ListProfilesResponse, tarvon::rozuz::iam::v1::Profile>;
  using Create =
      Op<"Create", tarvon::rozuz::iam::v1::CreateOAuthClientRequest,
         tarvon::rozuz::iam::v1::CreateOAuthClientMetadata, tarvon::rozuz::iam::v1::OAuthClient>;
  using Update =
      Op<"Update", tarvon::rozuz::iam::v1::UpdateOAuthClientRequest,
         tarvon::rozuz::iam::v1::UpdateOAuthClientMetadata, tarvon::rozuz::iam::v1::OAuthClient>;
  using Delete = Op<"Delete", tarvon::rozuz::iam::v1::DeleteOAuthClientRequest,
                    tarvon::rozuz::iam::v1::DeleteOAuthClientMetadata, google::protobuf::Empty>;
  using Rpcs = RpcList<Get, List, ListProfiles, Create, Update, Delete>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"OAuthClient", "folder_id", Scope::kFolder};
};
using OAuthClientClient = Client<OAuthClientService>;
using OAuthClientResolver = NameResolver<OAuthClientService>;

struct RefreshTokenService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.RefreshTokenService";
  using List = Paged<"List", tarvon::rozuz::iam::v1::ListRefreshTokensRequest,
                     tarvon::rozuz::iam::v1::ListRefreshTokensResponse,
                     tarvon::rozuz::iam::v1::RefreshToken>;
  using Revoke = Op<"Revoke", tarvon::rozuz::iam::v1::RevokeRefreshTokenRequest,
                    tarvon::rozuz::iam::v1::RevokeRefreshTokenMetadata,
                    tarvon::rozuz::iam::v1::RevokeRefreshTokenResponse>;
  using Rpcs = RpcList<List, Revoke>;
};
using RefreshTokenClient = Client<RefreshTokenService>;

struct RoleService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.RoleService";
  using Get = Unary<"Get", tarvon::rozuz::iam::v1::GetRoleRequest, tarvon::rozuz::iam::v1::Role>;
  using List = Paged<"List", tarvon::rozuz::iam::v1::ListRolesRequest,
                     tarvon::rozuz::iam::v1::ListRolesResponse, tarvon::rozuz::iam::v1::Role>;
  using Rpcs = RpcList<Get, List>;
};
using RoleClient = Client<RoleService>;

struct ServiceAccountService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.ServiceAccountService";
  using Get = Unary<"Get", tarvon::rozuz::iam::v1::GetServiceAccountRequest,
                    tarvon::rozuz::iam::v1::ServiceAccount>;
  using List = Paged<"List", tarvon::rozuz::iam::v1::ListServiceAccountsRequest,
                     tarvon::rozuz::iam::v1::ListServiceAccountsResponse,
                     tarvon::rozuz::iam::v1::ServiceAccount>;
  using Create = Op<"Create", tarvon::rozuz::iam::v1::CreateServiceAccountRequest,
                    tarvon::rozuz::iam::v1::CreateServiceAccountMetadata,
                    tarvon::rozuz::iam::v1::ServiceAccount, "service_account_id">;
  using Update = Op<"Update", tarvon::rozuz::iam::v1::UpdateServiceAccountRequest,
                    tarvon::rozuz::iam::v1::UpdateServiceAccountMetadata,
                    tarvon::rozuz::iam::v1::ServiceAccount, "service_account_id">;
  using Delete = Op<"Delete", tarvon::rozuz::iam::v1::DeleteServiceAccountRequest,
                    tarvon::rozuz::iam::v1::DeleteServiceAccountMetadata, google::protobuf::Empty,
                    "service_account_id">;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::iam::v1::ListServiceAccountOperationsRequest,
            tarvon::rozuz::iam::v1::ListServiceAccountOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Suspend = Op<"Suspend", tarvon::rozuz::iam::v1::SuspendServiceAccountRequest,
                     tarvon::rozuz::iam::v1::SuspendServiceAccountMetadata,
                     tarvon::rozuz::iam::v1::SuspendServiceAccountResponse, "service_account_id">;
  using Reactivate =
      Op<"Reactivate", tarvon::rozuz::iam::v1::ReactivateServiceAccountRequest,
         tarvon::rozuz::iam::v1::ReactivateServiceAccountMetadata,
         tarvon::rozuz::iam::v1::ReactivateServiceAccountResponse, "service_account_id">;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListAccessBindings, SetAccessBindings,
                       UpdateAccessBindings, ListOperations, Suspend, Reactivate>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"ServiceAccount", "folder_id", Scope::kFolder};
};
using ServiceAccountClient = Client<ServiceAccountService>;
using ServiceAccountResolver = NameResolver<ServiceAccountService>;

struct ServiceControlService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.ServiceControlService";
  using Get =
      Unary<"Get", tarvon::rozuz::iam::v1::GetServiceRequest, tarvon::rozuz::iam::v1::Service>;
  using List = Paged<"List", tarvon::rozuz::iam::v1::ListServicesRequest,
                     tarvon::rozuz::iam::v1::ListServicesResponse, tarvon::rozuz::iam::v1::Service>;
  using Enable = Op<"Enable", tarvon::rozuz::iam::v1::EnableServiceRequest,
                    tarvon::rozuz::iam::v1::EnableServiceMetadata, tarvon::rozuz::iam::v1::Service>;
  using Disable =
      Op<"Disable", tarvon::rozuz::iam::v1::DisableServiceRequest,
         tarvon::rozuz::iam::v1::DisableServiceMetadata, tarvon::rozuz::iam::v1::Service>;
  using ResolveAgent = Unary<"ResolveAgent", tarvon::rozuz::iam::v1::ResolveServiceAgentRequest,
                             tarvon::rozuz::iam::v1::ServiceAgent>;
  using Rpcs = RpcList<Get, List, Enable, Disable, ResolveAgent>;
};
using ServiceControlClient = Client<ServiceControlService>;

struct SubjectDetailsService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.SubjectDetailsService";
  using Get = Unary<"Get", tarvon::rozuz::iam::v1::GetSubjectRequest,
                    tarvon::rozuz::iam::v1::GetSubjectResponse>;
  using List = Paged<"List", tarvon::rozuz::iam::v1::ListSubjectsRequest,
                     tarvon::rozuz::iam::v1::ListSubjectsResponse, tarvon::rozuz::iam::Subject>;
  using BatchGet = Unary<"BatchGet", tarvon::rozuz::iam::v1::BatchGetSubjectsRequest,
                         tarvon::rozuz::iam::v1::BatchGetSubjectsResponse>;
  using Rpcs = RpcList<Get, List, BatchGet>;
};
using SubjectDetailsClient = Client<SubjectDetailsService>;

struct UserAccountService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.UserAccountService";
  using Get = Unary<"Get", tarvon::rozuz::iam::v1::GetUserAccountRequest,
                    tarvon::rozuz::iam::v1::UserAccount>;
  using Rpcs = RpcList<Get>;
};
using UserAccountClient = Client<UserAccountService>;

struct TarvonTessalyUserAccountService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.TarvonTessalyUserAccountService";
  using GetByLogin = Unary<"GetByLogin", tarvon::rozuz::iam::v1::GetUserAccountByLoginRequest,
                           tarvon::rozuz::iam::v1::UserAccount>;
  using Rpcs = RpcList<GetByLogin>;
};
using TarvonTessalyUserAccountClient = Client<TarvonTessalyUserAccountService>;

struct AccessKeyService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.awscompatibility.AccessKeyService";
  using List = Paged<"List", tarvon::rozuz::iam::v1::awscompatibility::ListAccessKeysRequest,
                     tarvon::rozuz::iam::v1::awscompatibility::ListAccessKeysResponse,
                     tarvon::rozuz::iam::v1::awscompatibility::AccessKey>;
  using Get = Unary<"Get", tarvon::rozuz::iam::v1::awscompatibility::GetAccessKeyRequest,
                    tarvon::rozuz::iam::v1::awscompatibility::AccessKey>;
  using Create = Unary<"Create", tarvon::rozuz::iam::v1::awscompatibility::CreateAccessKeyRequest,
                       tarvon::rozuz::iam::v1::awscompatibility::CreateAccessKeyResponse>;
  using Update = Op<"Update", tarvon::rozuz::iam::v1::awscompatibility::UpdateAccessKeyRequest,
                    tarvon::rozuz::iam::v1::awscompatibility::UpdateAccessKeyMetadata,
                    tarvon::rozuz::iam::v1::awscompatibility::AccessKey, "access_key_id">;
  using Delete = Op<"Delete", tarvon::rozuz::iam::v1::awscompatibility::DeleteAccessKeyRequest,
                    tarvon::rozuz::iam::v1::awscompatibility::DeleteAccessKeyMetadata,
                    google::protobuf::Empty, "access_key_id">;
  using ListOperations =
      Paged<"ListOperations",
            tarvon::rozuz::iam::v1::awscompatibility::ListAccessKeyOperationsRequest,
            tarvon::rozuz::iam::v1::awscompatibility::ListAccessKeyOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Rpcs = RpcList<List, Get, Create, Update, Delete, ListOperations>;
};
using AccessKeyClient = Client<AccessKeyService>;

struct TemporaryAccessKeyService {
  static constexpr std::string_view kName =
      "tarvon.rozuz.iam.v1.awscompatibility.TemporaryAccessKeyService";
  using CreateEphemeral =
      Unary<"CreateEphemeral",
            tarvon::rozuz::iam::v1::awscompatibility::CreateEphemeralAccessKeyRequest,
            tarvon::rozuz::iam::v1::awscompatibility::CreateEphemeralAccessKeyResponse>;
  using Rpcs = RpcList<CreateEphemeral>;
};
using TemporaryAccessKeyClient = Client<TemporaryAccessKeyService>;

struct FederatedCredentialService {
  static constexpr std::string_view kName =
      "tarvon.rozuz.iam.v1.workload.FederatedCredentialService";
  using Get = Unary<"Get", tarvon::rozuz::iam::v1::workload::GetFederatedCredentialRequest,
                    tarvon::rozuz::iam::v1::workload::FederatedCredential>;
  using List = Paged<"List", tarvon::rozuz::iam::v1::workload::ListFederatedCredentialsRequest,
                     tarvon::rozuz::iam::v1::workload::ListFederatedCredentialsResponse,
                     tarvon::rozuz::iam::v1::workload::FederatedCredential>;
  using Create =
      Op<"Create", tarvon::rozuz::iam::v1::workload::CreateFederatedCredentialRequest,
         tarvon::rozuz::iam::v1::workload::CreateFederatedCredentialMetadata,
         tarvon::rozuz::iam::v1::workload::FederatedCredential, "federated_credential_id">;
  using Delete = Op<"Delete", tarvon::rozuz::iam::v1::workload::DeleteFederatedCredentialRequest,
                    tarvon::rozuz::iam::v1::workload::DeleteFederatedCredentialMetadata,
                    google::protobuf::Empty, "federated_credential_id">;
  using Rpcs = RpcList<Get, List, Create, Delete>;
};
using FederatedCredentialClient = Client<FederatedCredentialService>;

struct FederationService {
  static constexpr std::string_view kName = "tarvon.rozuz.iam.v1.workload.oidc.FederationService";
  using Get = Unary<"Get", tarvon::rozuz::iam::v1::workload::oidc::GetFederationRequest,
                    tarvon::rozuz::iam::v1::workload::oidc::Federation>;
  using Create = Op<"Create", tarvon::rozuz::iam::v1::workload::oidc::CreateFederationRequest,
                    tarvon::rozuz::iam::v1::workload::oidc::CreateFederationMetadata,
                    tarvon::rozuz::iam::v1::workload::oidc::Federation, "federation_id">;
  using Update = Op<"Update", tarvon::rozuz::iam::v1::workload::oidc::UpdateFederationRequest,
                    tarvon::rozuz::iam::v1::workload::oidc::UpdateFederationMetadata,
                    tarvon::rozuz::iam::v1::workload::oidc::Federation, "federation_id">;
  using Delete = Op<"Delete", tarvon::rozuz::iam::v1::workload::oidc::DeleteFederationRequest,
                    tarvon::rozuz::iam::v1::workload::oidc::DeleteFederationMetadata,
                    google::protobuf::Empty, "federation_id">;
  using List = Paged<"List", tarvon::rozuz::iam::v1::workload::oidc::ListFederationsRequest,
                     tarvon::rozuz::iam::v1::workload::oidc::ListFederationsResponse,
                     tarvon::rozuz::iam::v1::workload::oidc::Federation>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using Rpcs = RpcList<Get, Create, Update, Delete, List, ListAccessBindings, SetAccessBindings,
                       UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"Federation", "folder_id", Scope::kFolder};
};
using FederationClient = Client<FederationService>;
using FederationResolver = NameResolver<FederationService>;

using Services =
    std::tuple<AccessAnalyzerService, AccessPolicyTemplateService, ApiKeyService, IamTokenService,
               KeyService, OAuthClientSecretService, OAuthClientService, RefreshTokenService,
               RoleService, ServiceAccountService, ServiceControlService, SubjectDetailsService,
               UserAccountService, TarvonTessalyUserAccountService, AccessKeyService,
               TemporaryAccessKeyService, FederatedCredentialService, FederationService>;

}  // namespace tq::sdk::services::iam
