// Proof keys behind one interface: a key in two encrypted files, or (later)
// a key in a hardware security key. The sign-in holds one authenticator for
// one new token and closes it afterwards.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <string_view>

#include "lib/errors/result.h"

namespace tq::fedcreds::dpop {

// A private key that signs SHA-256 digests, wherever it lives.
class KeySigner {
 public:
  virtual ~KeySigner() = default;
  // The public half; owned by the signer.
  virtual EVP_PKEY* Public() const = 0;
  // RSASSA-PKCS1-v1_5 signature of a 32-byte SHA-256 digest.
  virtual lib::errors::Result<std::string> SignSha256(std::string_view digest) = 0;
};

class Authenticator {
 public:
  virtual ~Authenticator() = default;
  // The credential id the server binds tokens to; a hardware key also sends
  // its attestation to the sign-in service at `base_url`.
  virtual lib::errors::Result<std::string> Attest(const std::string& client_id,
                                                  const std::string& base_url) = 0;
  virtual lib::errors::Error Close() = 0;
  virtual lib::errors::Result<std::shared_ptr<KeySigner>> Signer() = 0;
};

}  // namespace tq::fedcreds::dpop
