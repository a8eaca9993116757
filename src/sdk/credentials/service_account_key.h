// Credentials from an authorized key of a service or user account: every
// token request carries a fresh PS256-signed JWT.
#pragma once

#include <memory>
#include <string>

#include "iamkey.pb.h"
#include "lib/clock/clock.h"
#include "sdk/credentials/credentials.h"

namespace tq::sdk::credentials {

using Key = tarvon::rozuz::sdk::v2::Key;

// The host of the platform's IAM API, named in the JWT audience
// "https://<host>/iam/v1/tokens".
inline constexpr char kDefaultIamApiHost[] = "iam.api.tarvon.cloud";

struct KeyCredentialsOptions {
  std::string iam_api_host = kDefaultIamApiHost;
  // The clock that stamps "iat" and "exp"; null: the system clock.
  std::shared_ptr<lib::clock::Clock> clock;
};

// The key's subject as Go's %#v shows it: "<nil>" or
// `&iamkey.Key_ServiceAccountId{ServiceAccountId:"..."}`.
std::string SubjectGoString(const Key& key);

// Checks the key and parses its private key once. Errors: "key validation
// failed: %w", "private key parsing failed: %w".
Result<std::shared_ptr<ExchangeableCredentials>> ServiceAccountKey(
    const Key& key, KeyCredentialsOptions options = {});
// The same for a key of a user account (the JWT's issuer is the user account);
// the caller's key is not changed.
Result<std::shared_ptr<ExchangeableCredentials>> UserAccountKey(const Key& key,
                                                                KeyCredentialsOptions options = {});

}  // namespace tq::sdk::credentials
