#include "fedcreds/dpop/proof.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <nlohmann/json.hpp>

#include "fedcreds/http/form.h"
#include "lib/errors/errors.h"
#include "lib/uuid/uuid.h"

namespace tq::fedcreds::dpop {

namespace errors = lib::errors;

namespace {

errors::Result<std::string> BigEndian(EVP_PKEY* key, const char* param) {
  BIGNUM* bn = nullptr;
  if (EVP_PKEY_get_bn_param(key, param, &bn) != 1) return errors::New("missing RSA parameter");
  std::string out(BN_num_bytes(bn), '\0');
  BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
  BN_free(bn);
  return out;
}

std::string Sha(const std::string& data, bool sha512) {
  unsigned char md[SHA512_DIGEST_LENGTH];
  if (sha512) {
    SHA512(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md);
    return std::string(reinterpret_cast<char*>(md), SHA512_DIGEST_LENGTH);
  }
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md);
  return std::string(reinterpret_cast<char*>(md), SHA256_DIGEST_LENGTH);
}

errors::Error VerifyRs256(EVP_PKEY* key, const std::string& input, const std::string& sig) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok =
      ctx != nullptr && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
      EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                       reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) return errors::New("crypto/rsa: verification error");
  return nullptr;
}

}  // namespace

errors::Result<RsaJwk> JwkOf(EVP_PKEY* key) {
  if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
    return errors::New("unsupported key type");
  }
  auto n = BigEndian(key, OSSL_PKEY_PARAM_RSA_N);
  auto e = BigEndian(key, OSSL_PKEY_PARAM_RSA_E);
  if (!n.ok()) return n.error();
  if (!e.ok()) return e.error();
  return RsaJwk{http::Base64UrlNoPad(*e), http::Base64UrlNoPad(*n)};
}

errors::Result<std::string> CredIDFromPublic(EVP_PKEY* key) {
  auto jwk = JwkOf(key);
  if (!jwk.ok()) return errors::Errorf("convert pub key to jwk: %w", jwk.error());
  std::string input = R"({"e":")" + jwk->e + R"(","kty":"RSA","n":")" + jwk->n + R"("})";
  return http::Base64UrlNoPad(Sha(input, true));
}

errors::Result<std::string> GetJWTToken(KeySigner& signer, const std::string& url,
                                        lib::clock::Clock* clock) {
  EVP_PKEY* pub = signer.Public();
  if (pub == nullptr || EVP_PKEY_get_base_id(pub) != EVP_PKEY_RSA) {
    return errors::New("expected RSA public key");
  }
  auto jwk = JwkOf(pub);
  if (!jwk.ok()) return errors::Errorf("convert pub key to jwk: %w", jwk.error());
  lib::clock::RealClock real;
  lib::clock::Clock& c = clock != nullptr ? *clock : real;
  auto jti = lib::uuid::NewV4();
  if (!jti.ok()) return errors::Errorf("get signing string from token: %w", jti.error());
  int64_t iat =
      std::chrono::duration_cast<std::chrono::seconds>(c.Now().Wall().time_since_epoch()).count();
  // nlohmann::json keeps keys sorted, as the proof wants.
  nlohmann::json header = {{"alg", "RS256"},
                           {"jwk", {{"e", jwk->e}, {"kty", "RSA"}, {"n", jwk->n}}},
                           {"typ", "dpop+jwt"}};
  nlohmann::json claims = {{"htm", "POST"}, {"htu", url}, {"iat", iat}, {"jti", *jti}};
  std::string input =
      http::Base64UrlNoPad(header.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) +
      "." +
      http::Base64UrlNoPad(claims.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  auto sig = signer.SignSha256(Sha(input, false));
  if (!sig.ok()) return errors::Errorf("sign dpop: %w", sig.error());
  if (auto err = VerifyRs256(pub, input, *sig)) {
    return errors::Errorf("verify generated signature: %w", err);
  }
  return input + "." + http::Base64UrlNoPad(*sig);
}

errors::Result<http::Response> DpopTransport::RoundTrip(const base::Context& ctx,
                                                        http::Request req) {
  req.SetHeader("DPOP", jwt_);
  return next_->RoundTrip(ctx, std::move(req));
}

errors::Error IncludeDPOPHeader(http::Client& client, Authenticator& auth, const std::string& url,
                                lib::clock::Clock* clock) {
  auto signer = auth.Signer();
  if (!signer.ok()) return errors::Errorf("get auth signer: %w", signer.error());
  auto jwt = GetJWTToken(**signer, url, clock);
  if (!jwt.ok()) return errors::Errorf("get jwt token: %w", jwt.error());
  auto next = client.transport();
  if (auto prev = std::dynamic_pointer_cast<DpopTransport>(next)) next = prev->next();
  client.set_transport(std::make_shared<DpopTransport>(next, *jwt));
  return nullptr;
}

}  // namespace tq::fedcreds::dpop
