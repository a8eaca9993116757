#include "fedcreds/dpop/proof.h"

#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/sha.h>

#include <nlohmann/json.hpp>

#include "fedcreds/dpop/rsa_keys.h"
#include "fedcreds/http/form.h"
#include "lib/clock/fake_clock.h"

namespace tq::fedcreds::dpop {
namespace {

class FixedKeyAuth final : public Authenticator {
 public:
  explicit FixedKeyAuth(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
  lib::errors::Result<std::string> Attest(const std::string&, const std::string&) override {
    return CredIDFromPublic(key_.get());
  }
  lib::errors::Error Close() override { return nullptr; }
  lib::errors::Result<std::shared_ptr<KeySigner>> Signer() override { return NewRsaSigner(key_); }

 private:
  std::shared_ptr<EVP_PKEY> key_;
};

class Recorder final : public http::Transport {
 public:
  lib::errors::Result<http::Response> RoundTrip(const base::Context&, http::Request req) override {
    last = req;
    return http::Response{200, "200 OK", ""};
  }
  http::Request last;
};

std::shared_ptr<EVP_PKEY> Key() {
  static std::shared_ptr<EVP_PKEY> key =
      std::shared_ptr<EVP_PKEY>(GenerateRsaKey(2048)->release(), EVP_PKEY_free);
  return key;
}

nlohmann::json Part(const std::string& jwt, int index) {
  size_t a = jwt.find('.');
  size_t b = jwt.find('.', a + 1);
  std::string part = index == 0 ? jwt.substr(0, a) : jwt.substr(a + 1, b - a - 1);
  return nlohmann::json::parse(http::Base64UrlDecode(part));
}

TEST(ProofTest, HeaderClaimsAndSignature) {
  auto signer = NewRsaSigner(Key());
  lib::clock::FakeClock clock;
  auto a = GetJWTToken(*signer, "https://auth.example/oauth/token", &clock);
  auto b = GetJWTToken(*signer, "https://auth.example/oauth/token", &clock);
  ASSERT_TRUE(a.ok()) << a.error();
  ASSERT_TRUE(b.ok());
  auto header = Part(*a, 0);
  auto claims = Part(*a, 1);
  auto jwk = *JwkOf(Key().get());
  EXPECT_EQ(header, (nlohmann::json{{"alg", "RS256"},
                                    {"jwk", {{"e", "AQAB"}, {"kty", "RSA"}, {"n", jwk.n}}},
                                    {"typ", "dpop+jwt"}}));
  EXPECT_EQ(claims.size(), 4u);
  EXPECT_EQ(claims["htm"], "POST");
  EXPECT_EQ(claims["htu"], "https://auth.example/oauth/token");
  EXPECT_EQ(claims["iat"], 1700000000);
  EXPECT_EQ(claims["jti"].get<std::string>().size(), 36u);
  EXPECT_NE(claims["jti"], Part(*b, 1)["jti"]);
  // Members appear in sorted order in the encoded texts.
  EXPECT_EQ(http::Base64UrlDecode(a->substr(0, a->find('.')))
                .rfind("{\"alg\":\"RS256\",\"jwk\":{\"e\"", 0),
            0u);

  // The signature verifies as RS256 over the first two parts.
  size_t dot = a->rfind('.');
  std::string input = a->substr(0, dot);
  std::string sig = http::Base64UrlDecode(a->substr(dot + 1));
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ASSERT_EQ(EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, Key().get()), 1);
  EXPECT_EQ(EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                             reinterpret_cast<const unsigned char*>(input.data()), input.size()),
            1);
  EVP_MD_CTX_free(ctx);
}

TEST(ProofTest, CredentialIdIsSha512Thumbprint) {
  auto jwk = *JwkOf(Key().get());
  std::string input = "{\"e\":\"" + jwk.e + "\",\"kty\":\"RSA\",\"n\":\"" + jwk.n + "\"}";
  unsigned char md[64];
  SHA512(reinterpret_cast<const unsigned char*>(input.data()), input.size(), md);
  auto id = CredIDFromPublic(Key().get());
  ASSERT_TRUE(id.ok());
  EXPECT_EQ(id->size(), 86u);
  EXPECT_EQ(*id, http::Base64UrlNoPad(std::string(reinterpret_cast<char*>(md), 64)));
}

TEST(ProofTest, NonRsaKeyFails) {
  EVP_PKEY* ec = EVP_EC_gen("P-256");
  auto id = CredIDFromPublic(ec);
  ASSERT_FALSE(id.ok());
  EXPECT_EQ(id.error().Text().rfind("convert pub key to jwk: ", 0), 0u);
  auto signer = NewRsaSigner(std::shared_ptr<EVP_PKEY>(ec, EVP_PKEY_free));
  auto jwt = GetJWTToken(*signer, "u");
  ASSERT_FALSE(jwt.ok());
  EXPECT_EQ(jwt.error().Text(), "expected RSA public key");
}

TEST(ProofTest, SecondProofReplacesTheFirst) {
  auto recorder = std::make_shared<Recorder>();
  http::Client client(recorder);
  FixedKeyAuth auth(Key());
  ASSERT_FALSE(IncludeDPOPHeader(client, auth, "https://a/oauth/token"));
  ASSERT_FALSE(IncludeDPOPHeader(client, auth, "https://b/oauth/token"));
  auto top = std::dynamic_pointer_cast<DpopTransport>(client.transport());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->next(), recorder);
  http::Request req;
  req.SetHeader("DPOP", "stale");
  ASSERT_TRUE(client.Do(base::Context::Background(), req).ok());
  EXPECT_EQ(recorder->last.headers.size(), 1u);
  EXPECT_EQ(Part(recorder->last.Header("DPOP"), 1)["htu"], "https://b/oauth/token");
}

}  // namespace
}  // namespace tq::fedcreds::dpop
