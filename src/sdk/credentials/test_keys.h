// Keys for the credential tests, made once per test binary.
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>

namespace tq::sdk::credentials::testing {

struct TestKeys {
  std::string pkcs1;       // "RSA PRIVATE KEY"
  std::string pkcs8;       // "PRIVATE KEY", the same RSA key
  std::string public_pem;  // "PUBLIC KEY" of it
  std::string ec_pkcs8;    // an EC key as "PRIVATE KEY"
};

inline std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<size_t>(n));
  BIO_free(bio);
  return out;
}

inline const TestKeys& Keys() {
  static const TestKeys keys = [] {
    TestKeys k;
    EVP_PKEY* rsa = EVP_RSA_gen(2048);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey_traditional(bio, rsa, nullptr, nullptr, 0, nullptr, nullptr);
    k.pkcs1 = BioText(bio);
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, rsa, nullptr, nullptr, 0, nullptr, nullptr);
    k.pkcs8 = BioText(bio);
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, rsa);
    k.public_pem = BioText(bio);
    EVP_PKEY_free(rsa);
    EVP_PKEY* ec = EVP_EC_gen("P-256");
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, ec, nullptr, nullptr, 0, nullptr, nullptr);
    k.ec_pkcs8 = BioText(bio);
    EVP_PKEY_free(ec);
    return k;
  }();
  return keys;
}

}  // namespace tq::sdk::credentials::testing
