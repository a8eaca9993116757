// The authenticator: turns the run's credentials into IAM tokens. Exchangeable
// credentials give a token request that the IAM token service exchanges;
// non-exchangeable ones give the token itself. It keeps no cache (the IAM-token
// middleware does) and has its own connection to the token service, so its
// calls never pass the IAM-token middleware.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lib/clock/time.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"
#include "sdk/connector.h"
#include "sdk/credentials/credentials.h"
#include "sdk/endpoints.h"

namespace tq::sdk::credentials {

// Full method name of the token exchange, under which its endpoint is resolved.
inline constexpr char kIamTokenCreateMethod[] = "tarvon.rozuz.iam.v1.IamTokenService.Create";
inline constexpr char kIamTokenCreateForServiceAccountMethod[] =
    "tarvon.rozuz.iam.v1.IamTokenService.CreateForServiceAccount";

// An IAM token; a zero expiry when the credential gave none.
struct IamToken {
  std::string token;
  Time expires_at;
  const std::string& GetIamToken() const { return token; }
  const Time& GetExpiresAt() const { return expires_at; }
};

class Authenticator {
 public:
  virtual ~Authenticator() = default;
  // A token for the caller. Failures are AuthErrors.
  virtual Result<IamToken> CreateIAMToken(const Context& ctx) = 0;
  // A token for the service account `service_account_id`, asked with the
  // caller's own token. Failures are AuthErrors.
  virtual Result<IamToken> CreateIAMTokenForServiceAccount(const Context& ctx,
                                                           std::string_view service_account_id) = 0;
};

class AuthenticatorImpl final : public Authenticator {
 public:
  // `connector` reaches the token service (see NewAuthenticatorFromEndpoint).
  AuthenticatorImpl(std::shared_ptr<Credentials> creds, std::shared_ptr<const Connector> connector,
                    lib::log::Logger logger)
      : creds_(std::move(creds)), connector_(std::move(connector)), logger_(std::move(logger)) {}

  Result<IamToken> CreateIAMToken(const Context& ctx) override;
  Result<IamToken> CreateIAMTokenForServiceAccount(const Context& ctx,
                                                   std::string_view service_account_id) override;

 private:
  Result<IamToken> FromExchangeable(const Context& ctx, const ExchangeableCredentials& creds);
  Result<IamToken> FromNonExchangeable(const Context& ctx, NonExchangeableCredentials& creds);

  std::shared_ptr<Credentials> creds_;
  std::shared_ptr<const Connector> connector_;
  lib::log::Logger logger_;
};

// An authenticator that reaches the token service at `endpoint` (the endpoint
// resolved for kIamTokenCreateMethod) with the endpoint's own dial options plus
// the request-id and gRPC debug steps (logging through `logger`); no SDK-wide
// options. Never fails today; callers test the result anyway.
Result<std::shared_ptr<AuthenticatorImpl>> NewAuthenticatorFromEndpoint(
    lib::log::Logger logger, std::shared_ptr<Credentials> creds,
    std::shared_ptr<const Endpoint> endpoint);

}  // namespace tq::sdk::credentials
