#include "sdk/credentials/jwt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "lib/fs/test_dir.h"
#include "sdk/credentials/test_keys.h"

namespace tq::sdk::credentials {
namespace {

using lib::errors::Error;
using lib::errors::Result;

using testing::Keys;

TEST(JwtTest, Base64UrlHasNoPaddingAndUrlLetters) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"f", "Zg"},
      {"fo", "Zm8"},
      {"foo", "Zm9v"},
      {"\xfb\xff\xfe", "-__-"},
      {R"({"alg":"PS256"})", "eyJhbGciOiJQUzI1NiJ9"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64UrlEncode(c.in), c.out) << c.in;
}

// The same PEM body under another label.
std::string Relabel(const std::string& pem, const std::string& label) {
  const size_t body = pem.find('\n') + 1;
  const size_t end = pem.find("-----END ");
  return "-----BEGIN " + label + "-----\n" + pem.substr(body, end - body) + "-----END " + label +
         "-----\n";
}

TEST(JwtTest, ParsesRsaKeysAndRejectsOthers) {
  const struct {
    std::string name;
    std::string pem;
    std::string error;  // empty: accepted; else the start of the error text
  } cases[] = {
      {"pkcs1", Keys().pkcs1, ""},
      {"pkcs8", Keys().pkcs8, ""},
      {"text before the block", "key follows\n" + Keys().pkcs8, ""},
      {"pkcs1 under another label", Relabel(Keys().pkcs1, "KEY"), ""},
      {"ec pkcs8", Keys().ec_pkcs8, "key is not a valid RSA private key"},
      {"not pem", "MIIEvQIBADANBgkqhkiG9w0BAQEFAASC",
       "invalid key: Key must be a PEM encoded PKCS1 or PKCS8 key"},
      {"empty", "", "invalid key: Key must be a PEM encoded PKCS1 or PKCS8 key"},
      {"public key", Keys().public_pem, "x509: failed to parse private key"},
      {"garbage block", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n",
       "x509: failed to parse private key"},
  };
  for (const auto& c : cases) {
    Result<RSAPrivateKey> key = ParseRSAPrivateKeyFromPEM(c.pem);
    if (c.error.empty()) {
      EXPECT_TRUE(key.ok()) << c.name << ": " << key.error();
    } else {
      ASSERT_FALSE(key.ok()) << c.name;
      EXPECT_EQ(key.error().Text().rfind(c.error, 0), 0u) << c.name << ": " << key.error();
    }
  }
}

// Decodes unpadded base64url.
std::string Base64UrlDecode(std::string in) {
  for (char& c : in) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (in.size() % 4 != 0) in += '=';
  std::string out(in.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(in.data()),
                                static_cast<int>(in.size()));
  size_t pad = 0;
  while (pad < in.size() && in[in.size() - 1 - pad] == '=') ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// The openssl program checks the signature as RSASSA-PSS with SHA-256 and a
// salt as long as the digest (-1).
int OpensslVerify(const lib::fs::TestDir& dir, const std::string& jwt) {
  const size_t last_dot = jwt.rfind('.');
  WriteFile(dir / "input", jwt.substr(0, last_dot));
  WriteFile(dir / "sig", Base64UrlDecode(jwt.substr(last_dot + 1)));
  WriteFile(dir / "pub.pem", Keys().public_pem);
  const std::string cmd =
      "openssl dgst -sha256 -sigopt rsa_padding_mode:pss -sigopt "
      "rsa_pss_saltlen:-1 -verify " +
      dir / "pub.pem" + " -signature " + dir / "sig" + " " + dir / "input" + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

TEST(JwtTest, OpensslAcceptsThePs256Signature) {
  lib::fs::TestDir dir;
  for (const std::string& pem : {Keys().pkcs1, Keys().pkcs8}) {
    Result<RSAPrivateKey> key = ParseRSAPrivateKeyFromPEM(pem);
    ASSERT_TRUE(key.ok());
    Result<std::string> jwt = SignPS256(R"({"alg":"PS256"})", R"({"iss":"sa"})", *key);
    ASSERT_TRUE(jwt.ok()) << jwt.error();
    EXPECT_EQ(jwt->rfind("eyJhbGciOiJQUzI1NiJ9.eyJpc3MiOiJzYSJ9.", 0), 0u);
    EXPECT_EQ(OpensslVerify(dir, *jwt), 0);
    // A changed claim no longer verifies.
    std::string forged = *jwt;
    forged[forged.find('.') + 2] ^= 1;
    EXPECT_NE(OpensslVerify(dir, forged), 0);
  }
}

}  // namespace
}  // namespace tq::sdk::credentials
