#include "sdk/credentials/credentials.h"

namespace tq::sdk::credentials {

const ExchangeableCredentials* AsExchangeable(const Credentials* creds) {
  return dynamic_cast<const ExchangeableCredentials*>(creds);
}

NonExchangeableCredentials* AsNonExchangeable(Credentials* creds) {
  return dynamic_cast<NonExchangeableCredentials*>(creds);
}

Result<CredentialsToken> IAMTokenCredentials::IAMToken(const Context& /*ctx*/) {
  return CredentialsToken{iam_token_, expires_at_};
}

std::shared_ptr<IAMTokenCredentials> IAMToken(std::string token) {
  return std::make_shared<IAMTokenCredentials>(std::move(token), Time());
}

std::shared_ptr<IAMTokenCredentials> IAMTokenWithExpiry(std::string token, Time expires_at) {
  return std::make_shared<IAMTokenCredentials>(std::move(token), expires_at);
}

std::shared_ptr<ExchangeableCredentials> OAuthToken(std::string token) {
  return std::make_shared<ExchangeableCredentialsFunc>(
      [token = std::move(token)]() -> Result<CredentialsTokenRequest> {
        return CredentialsTokenRequest{CredentialsIdentity::kOAuthToken, token};
      });
}

}  // namespace tq::sdk::credentials
