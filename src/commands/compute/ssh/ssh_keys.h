// SSH key material in the OpenSSH forms the platform and the `ssh` program exchange: RSA keys
// made with OpenSSL, public keys as authorized-keys lines, certificates and their principals,
// and the PKCS #1 PEM form of private keys.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/result.h"

namespace tq::commands::compute::ssh {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using PrivateKey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// A fresh RSA key of `bits` from the system's secure random source.
lib::errors::Result<PrivateKey> GenerateRsaKey(int bits);

// The key as a PEM block of type "RSA PRIVATE KEY" (PKCS #1).
lib::errors::Result<std::string> EncodeRsaPrivateKeyPem(EVP_PKEY* key);

// A public key in the SSH wire encoding, with its type word.
struct PublicKey {
  std::string type;  // "ssh-rsa", "ssh-rsa-cert-v01@openssh.com", ...
  std::string blob;  // the wire encoding
  std::string comment;
};

// The public half of an RSA key ("ssh-rsa").
lib::errors::Result<PublicKey> RsaPublicKey(EVP_PKEY* key);

// "<type> <base64 blob>\n", the authorized-keys line without a comment.
std::string MarshalAuthorizedKey(const PublicKey& key);

// One authorized-keys line: optional options, the type, the base64 blob and an optional
// comment. Fails with "ssh: no key found" when there is no well-formed key.
lib::errors::Result<PublicKey> ParseAuthorizedKey(std::string_view line);

// What a certificate says about its use. Only the parts the commands read.
struct Certificate {
  PublicKey key;                // the whole certificate
  std::string signed_key_type;  // "ssh-rsa" for "ssh-rsa-cert-v01@openssh.com"
  std::vector<std::string> valid_principals;
};

// True for the type words of OpenSSH certificates.
bool IsCertificateType(std::string_view type);

// Reads the certificate's fields. Fails when the key is no certificate or is malformed.
lib::errors::Result<Certificate> ParseCertificate(const PublicKey& key);

// The standard base64 encoding and decoding (decoding fails on anything but padded base64).
std::string Base64Encode(std::string_view data);
bool Base64Decode(std::string_view text, std::string* out);

}  // namespace tq::commands::compute::ssh
