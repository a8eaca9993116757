// The IAM service groups: records on a connector that hand out a new client
// (or sub-group) per accessor.
#pragma once

#include <memory>

#include "sdk/services/iam/iam.h"

namespace tq::sdk::services::iam {

struct Oidc {
  std::shared_ptr<const Connector> connector;
  FederationClient Federation() const { return FederationClient(connector); }
};

struct Workload {
  std::shared_ptr<const Connector> connector;
  FederatedCredentialClient FederatedCredential() const {
    return FederatedCredentialClient(connector);
  }
  iam::Oidc Oidc() const { return iam::Oidc{connector}; }
};

struct AWSCompatibility {
  std::shared_ptr<const Connector> connector;
  AccessKeyClient AccessKey() const { return AccessKeyClient(connector); }
  TemporaryAccessKeyClient TemporaryAccessKey() const {
    return TemporaryAccessKeyClient(connector);
  }
};

struct IAM {
  std::shared_ptr<const Connector> connector;
  iam::AWSCompatibility AWSCompatibility() const { return iam::AWSCompatibility{connector}; }
  iam::Workload Workload() const { return iam::Workload{connector}; }
  AccessAnalyzerClient AccessAnalyzer() const { return AccessAnalyzerClient(connector); }
  AccessPolicyTemplateClient AccessPolicyTemplate() const {
    return AccessPolicyTemplateClient(connector);
  }
  ApiKeyClient ApiKey() const { return ApiKeyClient(connector); }
  IamTokenClient IamToken() const { return IamTokenClient(connector); }
  KeyClient Key() const { return KeyClient(connector); }
  OAuthClientSecretClient OAuthClientSecret() const { return OAuthClientSecretClient(connector); }
  OAuthClientClient OAuthClient() const { return OAuthClientClient(connector); }
  RefreshTokenClient RefreshToken() const { return RefreshTokenClient(connector); }
  RoleClient Role() const { return RoleClient(connector); }
  ServiceAccountClient ServiceAccount() const { return ServiceAccountClient(connector); }
  ServiceControlClient ServiceControl() const { return ServiceControlClient(connector); }
  SubjectDetailsClient SubjectDetails() const { return SubjectDetailsClient(connector); }
  UserAccountClient UserAccount() const { return UserAccountClient(connector); }
  TarvonTessalyUserAccountClient TarvonTessalyUserAccount() const {
    return TarvonTessalyUserAccountClient(connector);
  }
};

inline IAM New(std::shared_ptr<const Connector> connector) { return IAM{std::move(connector)}; }
inline Oidc NewOidc(std::shared_ptr<const Connector> connector) {
  return Oidc{std::move(connector)};
}

}  // namespace tq::sdk::services::iam
