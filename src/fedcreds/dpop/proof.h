// DPoP proofs: RS256-signed JSON Web Tokens that carry the proof key's JWK,
// and the key's credential id (its RFC 7638 thumbprint under SHA-512).
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>

#include "fedcreds/dpop/authenticator.h"
#include "fedcreds/http/http.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"

namespace tq::fedcreds::dpop {

struct RsaJwk {
  std::string e;  // unpadded base64url, big-endian, no leading zeros
  std::string n;
};

// The key's JWK; fails for a key that is not RSA.
lib::errors::Result<RsaJwk> JwkOf(EVP_PKEY* key);

// Unpadded base64url SHA-512 of {"e":..,"kty":"RSA","n":..} (86 characters).
// Errors: "convert pub key to jwk: %w".
lib::errors::Result<std::string> CredIDFromPublic(EVP_PKEY* key);

// The proof for a POST to `url`: header {alg RS256, jwk, typ dpop+jwt},
// claims {htm, htu, iat, jti}, verified before it is returned. `clock`
// gives iat (the system clock when null).
lib::errors::Result<std::string> GetJWTToken(KeySigner& signer, const std::string& url,
                                             lib::clock::Clock* clock = nullptr);

// Adds the header "DPOP" with the proof to every request.
class DpopTransport final : public http::Transport {
 public:
  DpopTransport(std::shared_ptr<http::Transport> next, std::string jwt)
      : next_(std::move(next)), jwt_(std::move(jwt)) {}
  lib::errors::Result<http::Response> RoundTrip(const base::Context& ctx,
                                                http::Request req) override;
  const std::shared_ptr<http::Transport>& next() const { return next_; }
  const std::string& jwt() const { return jwt_; }

 private:
  std::shared_ptr<http::Transport> next_;
  std::string jwt_;
};

// Makes a proof for `url` with the authenticator's key and installs it on
// `client`, replacing an earlier proof rather than wrapping it. Errors:
// "get auth signer: %w", "get jwt token: %w".
lib::errors::Error IncludeDPOPHeader(http::Client& client, Authenticator& auth,
                                     const std::string& url, lib::clock::Clock* clock = nullptr);

}  // namespace tq::fedcreds::dpop
