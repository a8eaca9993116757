#include "fedcreds/dpop/fs_authenticator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fedcreds/crypto/aes.h"
#include "fedcreds/dpop/proof.h"
#include "lib/fs/test_dir.h"

namespace tq::fedcreds::dpop {
namespace {

crypto::Key KeyOf(uint8_t b) {
  crypto::Key k;
  k.fill(b);
  return k;
}

class FsAuthenticatorTest : public testing::Test {
 protected:
  void SetUp() override { crypto::SetMachineKeyForTesting(KeyOf(1)); }
  void TearDown() override { crypto::SetMachineKeyForTesting(std::nullopt); }
  lib::fs::TestDir dir_;
};

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(FsAuthenticatorTest, InitThenLoad) {
  lib::fs::Umask umask(0);
  ASSERT_FALSE(InitFSAuth(dir_.path()));
  EXPECT_EQ(ModeOf(dir_ / ".private"), 0600u);
  EXPECT_EQ(ModeOf(dir_ / ".public"), 0600u);
  auto auth = LoadFS(dir_.path());
  ASSERT_TRUE(auth.ok()) << auth.error();
  auto id = (*auth)->Attest("client", "https://auth.example");
  ASSERT_TRUE(id.ok());
  EXPECT_EQ(id->size(), 86u);
  auto signer = (*auth)->Signer();
  ASSERT_TRUE(signer.ok());
  EXPECT_EQ(*CredIDFromPublic((*signer)->Public()), *id);
  EXPECT_TRUE(GetJWTToken(**signer, "https://auth.example/oauth/token").ok());
  EXPECT_FALSE((*auth)->Close());
  // A second set-up replaces the pair, leaving no temporary files behind.
  ASSERT_FALSE(InitFSAuth(dir_.path()));
  lib::fs::RealFileSystem fs;
  EXPECT_EQ(fs.ReadDir(dir_.path())->size(), 2u);
  EXPECT_NE(*(*LoadFS(dir_.path()))->Attest("c", "u"), *id);
}

TEST_F(FsAuthenticatorTest, LoadFailures) {
  auto missing = LoadFS(dir_.path());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text(),
            "read pub key: open " + dir_.path() + "/.public: no such file or directory");
  ASSERT_FALSE(InitFSAuth(dir_.path()));
  crypto::SetMachineKeyForTesting(KeyOf(2));  // the files came from another machine
  auto other = LoadFS(dir_.path());
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error().Text(),
            "failed to decrypt public key: cipher: message authentication failed");
  lib::fs::RealFileSystem fs;
  ASSERT_FALSE(fs.WriteFile(dir_ / ".public", *crypto::AesEncrypt("no pem here", KeyOf(2)), 0600));
  auto no_pem = LoadFS(dir_.path());
  ASSERT_FALSE(no_pem.ok());
  EXPECT_EQ(no_pem.error().Text().rfind("parse pub key: ", 0), 0u) << no_pem.error();
}

}  // namespace
}  // namespace tq::fedcreds::dpop
