// One sign-in attempt: the refresh of a stored token with a proof key, or
// the browser flow (authorization code with PKCE, loopback callback).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fedcreds/base/context.h"
#include "fedcreds/base/iam_token.h"
#include "fedcreds/dpop/authenticator.h"
#include "fedcreds/signin/oauth_client.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"

namespace tq::fedcreds::signin {

using OpenInBrowserFunc = std::function<lib::errors::Error(const std::string& url)>;

// "yubikey not touched": a hardware key waited in vain for a touch.
const lib::errors::Error& ErrYubikeyNotTouched();

struct GetterToken {
  OpenInBrowserFunc url_opener;
  ExchangeTokenFunc exchange_token;
  std::string federation_id;
  std::string userpool_id;
  std::string subject_id;
  std::string username;
  std::string auth_server_url;  // "https://" + the sign-in host
  std::string client_id;
  dpop::Authenticator* auth = nullptr;
  std::ostream* msg = nullptr;
  lib::log::Logger logger;
  lib::clock::Clock* clock = nullptr;
  // Where the callback server may listen, in order of preference.
  std::vector<std::string> callback_hosts = {"127.0.0.1", "::1"};

  // The stored token refreshed with a proof (or handed back while it still
  // has more than 10 seconds).
  lib::errors::Result<base::IAMToken> RefreshToken(const base::Context& ctx,
                                                   const base::IAMToken& stored) const;
  // The browser flow.
  lib::errors::Result<base::IAMToken> Token(const base::Context& ctx) const;
  // 10 random bytes, unpadded base64url.
  static lib::errors::Result<std::string> GenerateState();
  // Installs a proof for `token_url` on the sign-in client.
  lib::errors::Error ContextWithDPOP(const std::string& token_url) const;

 private:
  OAuthConfig Config(bool browser_flow) const;
};

}  // namespace tq::fedcreds::signin
