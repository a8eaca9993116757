// The OAuth 2.0 client of the sign-in: authorization URL, code exchange and
// refresh against the token URL, with client authentication detected the
// usual way (HTTP Basic first, then the client id as a form field).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fedcreds/base/context.h"
#include "fedcreds/base/iam_token.h"
#include "fedcreds/http/form.h"
#include "fedcreds/http/http.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"

namespace tq::fedcreds::signin {

struct OAuthConfig {
  std::string client_id;
  std::string client_secret;  // always empty for this program
  std::vector<std::string> scopes;
  std::string auth_url;
  std::string token_url;
  std::string redirect_url;
  http::Client* client = nullptr;      // the sign-in client when null
  lib::clock::Clock* clock = nullptr;  // the system clock when null
};

struct OAuthToken {
  std::string access_token;
  std::string token_type;
  std::string refresh_token;
  std::optional<base::Timestamp> expiry;
};

// auth_url + "?" (or "&") + the query of response_type, client_id,
// redirect_uri, scope, state and `extra`, keys sorted.
std::string AuthCodeURL(const OAuthConfig& config, const std::string& state,
                        const http::Values& extra);

// Exchanges an authorization code (grant_type authorization_code, code,
// redirect_uri and `extra`). Failures of the server read
// "oauth2: cannot fetch token: <status>\nResponse: <body>".
lib::errors::Result<OAuthToken> ExchangeToken(const OAuthConfig& config, const base::Context& ctx,
                                              const std::string& code, const http::Values& extra);

using ExchangeTokenFunc = std::function<lib::errors::Result<OAuthToken>(
    const OAuthConfig&, const base::Context&, const std::string&, const http::Values&)>;

// The reusing token source: `token` itself while its access token is set and
// it has no expiry or more than 10 seconds left; otherwise the refresh grant.
// An answer without a refresh token keeps the old one.
lib::errors::Result<OAuthToken> ReuseOrRefresh(const OAuthConfig& config, const base::Context& ctx,
                                               const OAuthToken& token);

}  // namespace tq::fedcreds::signin
