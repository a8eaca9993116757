// The OpenSSH forms against ssh-keygen: our public keys read back, its certificates parse with
// their principals, and malformed lines are refused.
#include "commands/compute/ssh/ssh_keys.h"

#include <gtest/gtest.h>

#include "commands/compute/ssh/testing/ssh_test_util.h"

namespace tq::commands::compute::ssh {
namespace {

using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

TEST(SshKeysTest, GeneratedKeyIsReadBySshKeygen) {
  auto key = GenerateRsaKey(2048);
  ASSERT_TRUE(key.ok()) << key.error();
  auto pem = EncodeRsaPrivateKeyPem(key->get());
  ASSERT_TRUE(pem.ok()) << pem.error();
  EXPECT_EQ(pem->rfind("-----BEGIN RSA PRIVATE KEY-----\n", 0), 0u);
  auto pub = RsaPublicKey(key->get());
  ASSERT_TRUE(pub.ok()) << pub.error();

  // ssh-keygen derives the same public key from our PEM file.
  TempDir dir;
  WriteFile(dir / "id", *pem);
  ASSERT_EQ(RunProgram({"ssh-keygen", "-y", "-f", dir / "id"}, dir / "id.pub"), 0);
  auto theirs = ParseAuthorizedKey(ReadFile(dir / "id.pub"));
  ASSERT_TRUE(theirs.ok()) << theirs.error();
  EXPECT_EQ(theirs->type, "ssh-rsa");
  EXPECT_EQ(theirs->blob, pub->blob);
  EXPECT_EQ(MarshalAuthorizedKey(*pub).back(), '\n');
}

TEST(SshKeysTest, CertificatesOfSshKeygenParse) {
  testing::TestCa ca;
  ASSERT_TRUE(ca.ok());
  auto key = GenerateRsaKey(2048);
  ASSERT_TRUE(key.ok());
  auto pub = RsaPublicKey(key->get());
  std::string line = MarshalAuthorizedKey(*pub);
  line.pop_back();

  struct Case {
    std::vector<std::string> principals;
  } cases[] = {{{"alice"}}, {{"bob", "carol"}}, {{}}};
  for (const auto& c : cases) {
    std::string text = ca.Sign(line, c.principals);
    ASSERT_FALSE(text.empty());
    auto parsed = ParseAuthorizedKey(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->type, "ssh-rsa-cert-v01@openssh.com");
    ASSERT_TRUE(IsCertificateType(parsed->type));
    auto cert = ParseCertificate(*parsed);
    ASSERT_TRUE(cert.ok()) << cert.error();
    EXPECT_EQ(cert->signed_key_type, "ssh-rsa");
    EXPECT_EQ(cert->valid_principals, c.principals);
  }
  EXPECT_FALSE(IsCertificateType("ssh-rsa"));
  EXPECT_FALSE(ParseCertificate(*pub).ok());
}

TEST(SshKeysTest, AuthorizedKeyLines) {
  auto key = GenerateRsaKey(2048);
  auto pub = RsaPublicKey(key->get());
  std::string plain = MarshalAuthorizedKey(*pub);
  plain.pop_back();
  // Options before the key and a comment of several words are allowed.
  for (const std::string& line :
       {plain, plain + " user@host and more", "no-pty,command=\"echo a b\" " + plain + " c"}) {
    auto parsed = ParseAuthorizedKey(line);
    ASSERT_TRUE(parsed.ok()) << line;
    EXPECT_EQ(parsed->blob, pub->blob);
  }
  for (const std::string& bad : {std::string(), std::string("ssh-rsa"), std::string("ssh-rsa !!"),
                                 "ssh-ed25519 " + plain.substr(8)}) {
    auto parsed = ParseAuthorizedKey(bad);
    ASSERT_FALSE(parsed.ok()) << bad;
    EXPECT_EQ(parsed.error().Text(), "ssh: no key found");
  }
}

TEST(SshKeysTest, Base64RoundTrip) {
  for (const std::string& s :
       std::vector<std::string>{"a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)}) {
    std::string back;
    ASSERT_TRUE(Base64Decode(Base64Encode(s), &back));
    EXPECT_EQ(back, s);
  }
  std::string out;
  EXPECT_FALSE(Base64Decode("abc", &out));
  EXPECT_FALSE(Base64Decode("ab c", &out));
}

}  // namespace
}  // namespace tq::commands::compute::ssh
