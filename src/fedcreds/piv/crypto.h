// OpenSSL handles and the few primitives the card layer needs on the host.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <functional>
#include <memory>
#include <span>

#include "fedcreds/pcsc/apdu.h"
#include "lib/errors/result.h"

namespace tq::fedcreds::piv {

using lib::errors::Error;
using lib::errors::Result;
using pcsc::Bytes;

// A public or private key (EC P-256/P-384, Ed25519, RSA).
using PKey = std::shared_ptr<EVP_PKEY>;
// A parsed X.509 certificate.
using Certificate = std::shared_ptr<X509>;

PKey WrapPKey(EVP_PKEY* key);  // takes ownership; null stays null
Certificate WrapCertificate(X509* cert);

// Parses DER bytes; the error carries OpenSSL's reason.
Result<Certificate> ParseCertificate(std::span<const uint8_t> der);
Bytes CertificateDer(const Certificate& cert);

// The last OpenSSL error as an Error (text "openssl: <reason>").
Error OpenSSLError(const char* what);

// Fills `out` with random bytes; the system's source is SystemRand.
using RandSource = std::function<Error(std::span<uint8_t> out)>;
RandSource SystemRand();

// A block cipher on one block (Triple-DES or AES) with its key.
class BlockCipher {
 public:
  BlockCipher(const EVP_CIPHER* cipher, Bytes key) : cipher_(cipher), key_(std::move(key)) {}
  size_t BlockSize() const;
  // `in` must be one block long.
  Result<Bytes> Encrypt(std::span<const uint8_t> in) const { return Run(in, true); }
  Result<Bytes> Decrypt(std::span<const uint8_t> in) const { return Run(in, false); }

 private:
  Result<Bytes> Run(std::span<const uint8_t> in, bool encrypt) const;
  const EVP_CIPHER* cipher_;
  Bytes key_;
};

// Unsigned big-endian bytes of a BIGNUM, left-padded to `size` (no padding when 0).
Bytes BignumBytes(const BIGNUM* n, size_t size = 0);

}  // namespace tq::fedcreds::piv
