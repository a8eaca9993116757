#include "fedcreds/crypto/aes.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "lib/errors/errors.h"

namespace tq::fedcreds::crypto {

namespace errors = lib::errors;

namespace {

constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* U(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* U(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

}  // namespace

errors::Result<std::string> AesEncrypt(std::string_view plaintext, const Key& key) {
  std::string out(kNonceSize + plaintext.size() + kTagSize, '\0');
  if (RAND_bytes(U(out), kNonceSize) != 1) return errors::New("crypto/rand: random source failed");
  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0;
  unsigned char* body = U(out) + kNonceSize;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), U(out)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), body, &len, U(plaintext), static_cast<int>(plaintext.size())) !=
          1 ||
      EVP_EncryptFinal_ex(ctx.get(), body + len, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, body + plaintext.size()) !=
          1) {
    return errors::New("cipher: encryption failed");
  }
  return out;
}

errors::Result<std::string> AesDecrypt(std::string_view ciphertext, const Key& key) {
  if (ciphertext.size() <= kNonceSize) return errors::New("cipher text length is too small");
  std::string_view nonce = ciphertext.substr(0, kNonceSize);
  std::string_view sealed = ciphertext.substr(kNonceSize);
  if (sealed.size() < kTagSize) return errors::New("cipher: message authentication failed");
  std::string_view body = sealed.substr(0, sealed.size() - kTagSize);
  std::string tag(sealed.substr(body.size()));
  std::string out(body.size(), '\0');
  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0;
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), U(nonce)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), U(out), &len, U(body), static_cast<int>(body.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, U(tag)) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), U(out) + len, &len) != 1) {
    return errors::New("cipher: message authentication failed");
  }
  return out;
}

}  // namespace tq::fedcreds::crypto
