#include "fedcreds/piv/crypto.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/rand.h>

#include <string>

namespace tq::fedcreds::piv {

using lib::errors::Errorf;
using lib::errors::New;

PKey WrapPKey(EVP_PKEY* key) {
  if (key == nullptr) return nullptr;
  return PKey(key, EVP_PKEY_free);
}

Certificate WrapCertificate(X509* cert) {
  if (cert == nullptr) return nullptr;
  return Certificate(cert, X509_free);
}

Error OpenSSLError(const char* what) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  char buf[256] = "unknown error";
  if (code != 0) ERR_error_string_n(code, buf, sizeof buf);
  return Errorf("%s: %s", what, std::string(buf));
}

Result<Certificate> ParseCertificate(std::span<const uint8_t> der) {
  const unsigned char* p = der.data();
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (cert == nullptr) return OpenSSLError("x509: malformed certificate");
  if (p != der.data() + der.size()) {
    X509_free(cert);
    return New("x509: trailing data");
  }
  return WrapCertificate(cert);
}

Bytes CertificateDer(const Certificate& cert) {
  int n = i2d_X509(cert.get(), nullptr);
  if (n <= 0) return {};
  Bytes out(n);
  unsigned char* p = out.data();
  i2d_X509(cert.get(), &p);
  return out;
}

RandSource SystemRand() {
  return [](std::span<uint8_t> out) -> Error {
    if (out.empty()) return {};
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
      return OpenSSLError("crypto/rand");
    }
    return {};
  };
}

size_t BlockCipher::BlockSize() const { return EVP_CIPHER_get_block_size(cipher_); }

Result<Bytes> BlockCipher::Run(std::span<const uint8_t> in, bool encrypt) const {
  if (in.size() != BlockSize()) return New("input not full block");
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  Bytes out(in.size() + BlockSize());
  int n = 0;
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), cipher_, nullptr, key_.data(), nullptr, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size())) != 1) {
    return OpenSSLError("cipher");
  }
  out.resize(n);
  return out;
}

Bytes BignumBytes(const BIGNUM* n, size_t size) {
  size_t len = BN_num_bytes(n);
  Bytes out(std::max(len, size));
  BN_bn2binpad(n, out.data(), static_cast<int>(out.size()));
  return out;
}

}  // namespace tq::fedcreds::piv
