#include "sdk/credentials/service_account_key.h"

#include <nlohmann/json.hpp>

#include "lib/gofmt/quote.h"
#include "sdk/credentials/jwt.h"

namespace tq::sdk::credentials {
namespace {

using lib::errors::Errorf;

constexpr auto kJwtLifetime = std::chrono::hours(1);

// Signs a new JWT for every token request; holds no mutable state.
class ServiceAccountJWTBuilder {
 public:
  ServiceAccountJWTBuilder(Key key, RSAPrivateKey private_key, KeyCredentialsOptions options)
      : key_(std::move(key)),
        rsa_private_key_(std::move(private_key)),
        audience_("https://" + options.iam_api_host + "/iam/v1/tokens"),
        clock_(options.clock ? options.clock : std::make_shared<lib::clock::RealClock>()) {}

  Result<CredentialsTokenRequest> IssueToken() const {
    Result<std::string> jwt = SignedToken();
    if (!jwt.ok()) return Errorf("JWT sign failed : %w", jwt.error());
    return CredentialsTokenRequest{CredentialsIdentity::kServiceAccountJWT, std::move(jwt).value()};
  }

 private:
  Result<std::string> SignedToken() const {
    const auto now = std::chrono::floor<std::chrono::seconds>(clock_->Now().Wall());
    nlohmann::ordered_json header;
    header["alg"] = "PS256";
    header["kid"] = key_.id();
    header["typ"] = "JWT";
    nlohmann::ordered_json claims;
    claims["iss"] = key_.service_account_id();
    claims["aud"] = nlohmann::ordered_json::array({audience_});
    claims["exp"] = (now + kJwtLifetime).time_since_epoch().count();
    claims["iat"] = now.time_since_epoch().count();
    std::string header_json, claims_json;
    try {
      header_json = header.dump();
      claims_json = claims.dump();
    } catch (const nlohmann::json::exception& e) {
      return lib::errors::New(e.what());
    }
    return SignPS256(header_json, claims_json, rsa_private_key_);
  }

  const Key key_;
  const RSAPrivateKey rsa_private_key_;
  const std::string audience_;
  const std::shared_ptr<lib::clock::Clock> clock_;
};

Error ValidateServiceAccountKey(const Key& key) {
  if (key.id().empty()) return lib::errors::New("key id is missing");
  if (key.subject_case() != Key::kServiceAccountId || key.service_account_id().empty()) {
    return Errorf("key should be issued for service account, but subject is %s",
                  SubjectGoString(key));
  }
  return {};
}

}  // namespace

std::string SubjectGoString(const Key& key) {
  switch (key.subject_case()) {
    case Key::kServiceAccountId:
      return "&iamkey.Key_ServiceAccountId{ServiceAccountId:" +
             lib::gofmt::Quote(key.service_account_id()) + "}";
    case Key::kUserAccountId:
      return "&iamkey.Key_UserAccountId{UserAccountId:" + lib::gofmt::Quote(key.user_account_id()) +
             "}";
    default:
      return "<nil>";
  }
}

Result<std::shared_ptr<ExchangeableCredentials>> ServiceAccountKey(const Key& key,
                                                                   KeyCredentialsOptions options) {
  if (Error err = ValidateServiceAccountKey(key)) return Errorf("key validation failed: %w", err);
  Result<RSAPrivateKey> private_key = ParseRSAPrivateKeyFromPEM(key.private_key());
  if (!private_key.ok()) return Errorf("private key parsing failed: %w", private_key.error());
  auto builder = std::make_shared<const ServiceAccountJWTBuilder>(
      key, std::move(private_key).value(), std::move(options));
  return std::shared_ptr<ExchangeableCredentials>(
      std::make_shared<ExchangeableCredentialsFunc>([builder]() { return builder->IssueToken(); }));
}

Result<std::shared_ptr<ExchangeableCredentials>> UserAccountKey(const Key& key,
                                                                KeyCredentialsOptions options) {
  if (key.subject_case() != Key::kUserAccountId || key.user_account_id().empty()) {
    return Errorf("key should de issued for user account, but subject is %s", SubjectGoString(key));
  }
  Key copy = key;
  copy.set_service_account_id(key.user_account_id());
  return ServiceAccountKey(copy, std::move(options));
}

}  // namespace tq::sdk::credentials
