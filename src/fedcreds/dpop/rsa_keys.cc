#include "fedcreds/dpop/rsa_keys.h"

#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "fedcreds/dpop/authenticator.h"
#include "lib/errors/errors.h"

namespace tq::fedcreds::dpop {

namespace errors = lib::errors;

namespace {

errors::Result<std::string> EncodeDer(EVP_PKEY* key, int selection) {
  OSSL_ENCODER_CTX* ctx =
      OSSL_ENCODER_CTX_new_for_pkey(key, selection, "DER", "type-specific", nullptr);
  if (ctx == nullptr) return errors::New("x509: cannot encode RSA key");
  unsigned char* data = nullptr;
  size_t len = 0;
  int ok = OSSL_ENCODER_to_data(ctx, &data, &len);
  OSSL_ENCODER_CTX_free(ctx);
  if (ok != 1) return errors::New("x509: cannot encode RSA key");
  std::string der(reinterpret_cast<char*>(data), len);
  OPENSSL_free(data);
  return der;
}

std::string Pem(const std::string& type, const std::string& der) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio(bio, type.c_str(), "", reinterpret_cast<const unsigned char*>(der.data()),
                static_cast<long>(der.size()));
  char* out = nullptr;
  long len = BIO_get_mem_data(bio, &out);
  std::string pem(out, len);
  BIO_free(bio);
  return pem;
}

errors::Result<Pkey> ParsePem(const std::string& pem, int selection, const char* what) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long len = 0;
  int found = PEM_read_bio(bio, &name, &header, &data, &len);
  BIO_free(bio);
  if (found != 1) return errors::New("no PEM block found");
  std::string der(reinterpret_cast<char*>(data), len);
  OPENSSL_free(name);
  OPENSSL_free(header);
  OPENSSL_free(data);
  EVP_PKEY* key = nullptr;
  OSSL_DECODER_CTX* ctx = OSSL_DECODER_CTX_new_for_pkey(&key, "DER", "type-specific", "RSA",
                                                        selection, nullptr, nullptr);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  size_t left = der.size();
  int ok = ctx != nullptr && OSSL_DECODER_from_data(ctx, &p, &left) == 1;
  OSSL_DECODER_CTX_free(ctx);
  if (!ok || key == nullptr) return errors::Errorf("x509: failed to parse PKCS#1 %s", what);
  return Pkey(key);
}

class RsaSigner final : public KeySigner {
 public:
  explicit RsaSigner(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
  EVP_PKEY* Public() const override { return key_.get(); }
  errors::Result<std::string> SignSha256(std::string_view digest) override {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key_.get(), nullptr);
    size_t len = 0;
    std::string sig;
    bool ok =
        ctx != nullptr && EVP_PKEY_sign_init(ctx) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
        EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha256()) == 1 &&
        EVP_PKEY_sign(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(digest.data()),
                      digest.size()) == 1;
    if (ok) {
      sig.resize(len);
      ok = EVP_PKEY_sign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                         reinterpret_cast<const unsigned char*>(digest.data()), digest.size()) == 1;
      sig.resize(len);
    }
    EVP_PKEY_CTX_free(ctx);
    if (!ok) return errors::New("crypto/rsa: signing failed");
    return sig;
  }

 private:
  std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace

errors::Result<Pkey> GenerateRsaKey(int bits) {
  EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned>(bits));
  if (key == nullptr) return errors::New("crypto/rsa: key generation failed");
  return Pkey(key);
}

errors::Result<std::string> EncodePkcs1PrivatePem(EVP_PKEY* key) {
  auto der = EncodeDer(key, OSSL_KEYMGMT_SELECT_KEYPAIR);
  if (!der.ok()) return der.error();
  return Pem("RSA PRIVATE KEY", *der);
}

errors::Result<std::string> EncodePkcs1PublicPem(EVP_PKEY* key) {
  auto der = EncodeDer(key, OSSL_KEYMGMT_SELECT_PUBLIC_KEY);
  if (!der.ok()) return der.error();
  return Pem("RSA PUBLIC KEY", *der);
}

errors::Result<Pkey> ParsePkcs1PrivatePem(const std::string& pem) {
  return ParsePem(pem, OSSL_KEYMGMT_SELECT_KEYPAIR, "private key");
}

errors::Result<Pkey> ParsePkcs1PublicPem(const std::string& pem) {
  return ParsePem(pem, OSSL_KEYMGMT_SELECT_PUBLIC_KEY, "public key");
}

std::shared_ptr<KeySigner> NewRsaSigner(std::shared_ptr<EVP_PKEY> private_key) {
  return std::make_shared<RsaSigner>(std::move(private_key));
}

}  // namespace tq::fedcreds::dpop
