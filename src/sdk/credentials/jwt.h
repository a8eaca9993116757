// JSON Web Tokens signed with PS256 (RSASSA-PSS, SHA-256, MGF1 SHA-256, salt
// as long as the digest) over OpenSSL, and the RSA keys that sign them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lib/errors/result.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace tq::sdk::credentials {

using RSAPrivateKey = std::shared_ptr<EVP_PKEY>;

// Unpadded base64url.
std::string Base64UrlEncode(std::string_view data);

// The RSA private key of the first PEM block of `pem`, whatever its label:
// PKCS#1 first, then PKCS#8. Errors: "invalid key: Key must be a PEM encoded
// PKCS1 or PKCS8 key" (no block), the PKCS#8 decoder's error (neither form),
// "key is not a valid RSA private key" (another algorithm).
lib::errors::Result<RSAPrivateKey> ParseRSAPrivateKeyFromPEM(std::string_view pem);

// The JWS compact serialization of the two JSON texts, signed with PS256.
lib::errors::Result<std::string> SignPS256(std::string_view header_json,
                                           std::string_view claims_json, const RSAPrivateKey& key);

}  // namespace tq::sdk::credentials
