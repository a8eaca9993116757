// Credentials that ask a local IAM sidecar, over plaintext gRPC, for the IAM
// token of a service account in an installation. Every call makes its own
// connection; nothing is cached.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "sdk/credentials/credentials.h"

namespace tq::sdk::credentials {

class IamSidecarCredentials final : public NonExchangeableCredentials {
 public:
  IamSidecarCredentials(std::string addr, std::string service_account_id, std::string installation,
                        std::chrono::nanoseconds timeout = std::chrono::seconds(20));

  // Errors: "error connecting to iam-sidecar at %s: %w", "error getting token
  // for service account %s (installation %s) from iam-sidecar: %w" (the call's
  // status stays reachable), "iam-sidecar returned an empty access token".
  Result<CredentialsToken> IAMToken(const Context& ctx) override;
  std::string TypeName() const override { return "*credentials.iamSidecarCredentials"; }

 private:
  const std::string addr_;
  const std::string service_account_id_;
  const std::string installation_;
  const std::chrono::nanoseconds timeout_;
};

// Sidecar credentials with the 20-second time limit. An empty address is kept
// as it is.
std::shared_ptr<IamSidecarCredentials> IAMSidecarWithAddr(std::string addr,
                                                          std::string service_account_id,
                                                          std::string installation);

}  // namespace tq::sdk::credentials
