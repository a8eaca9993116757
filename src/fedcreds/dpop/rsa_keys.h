// RSA keys as the proof-key files hold them: PKCS#1 in PEM blocks
// "RSA PRIVATE KEY" and "RSA PUBLIC KEY".
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>

#include "lib/errors/result.h"

namespace tq::fedcreds::dpop {

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

lib::errors::Result<Pkey> GenerateRsaKey(int bits);
lib::errors::Result<std::string> EncodePkcs1PrivatePem(EVP_PKEY* key);
lib::errors::Result<std::string> EncodePkcs1PublicPem(EVP_PKEY* key);
// The first PEM block of `pem`, whatever its type, parsed as PKCS#1.
lib::errors::Result<Pkey> ParsePkcs1PrivatePem(const std::string& pem);
lib::errors::Result<Pkey> ParsePkcs1PublicPem(const std::string& pem);

// A signer over an RSA private key in memory.
class KeySigner;
std::shared_ptr<KeySigner> NewRsaSigner(std::shared_ptr<EVP_PKEY> private_key);

}  // namespace tq::fedcreds::dpop
