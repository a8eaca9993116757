#include "fedcreds/piv/management_key.h"

#include <gtest/gtest.h>

namespace tq::fedcreds::piv {
namespace {

TEST(ManagementKeyAlgoTest, Table) {
  struct Case {
    uint8_t value;
    const char* name;
    size_t key_len, challenge_len;
  } cases[] = {{3, "TDES", 24, 8},     {8, "AES128", 16, 16},   {10, "AES192", 24, 16},
               {12, "AES256", 32, 16}, {6, "unknown_6", 0, 16}, {0x1f, "unknown_1f", 0, 16}};
  for (const auto& c : cases) {
    ManagementKeyAlgo a(c.value);
    EXPECT_EQ(a.String(), c.name);
    EXPECT_EQ(a.KeyLen(), c.key_len);
    EXPECT_EQ(a.ChallengeLen(), c.challenge_len);
    EXPECT_EQ(a.Byte(), c.value);
  }
}

TEST(ManagementKeyAlgoTest, Parse) {
  for (uint8_t v : {3, 8, 10, 12}) {
    auto a = ParseManagementKeyType(Bytes{v});
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a->Byte(), v);
  }
  EXPECT_EQ(ParseManagementKeyType(Bytes{0x06}).error().Text(), "unsupported key algo: 06");
  EXPECT_EQ(ParseManagementKeyType(Bytes{0x03, 0x03}).error().Text(),
            "unexpected input bytes len: 2");
  EXPECT_EQ(ParseManagementKeyType(Bytes{}).error().Text(), "unexpected input bytes len: 0");
}

TEST(ManagementKeyTest, CipherAndGenerate) {
  ManagementKey tdes;
  tdes.algo = ManagementKeyAlgo::kTDES;
  tdes.key = FactoryDefaultManagementKey();
  auto c = tdes.Cipher();
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->BlockSize(), 8u);
  auto enc = c->Encrypt(Bytes(8, 1));
  ASSERT_TRUE(enc.ok());
  EXPECT_EQ(*c->Decrypt(*enc), Bytes(8, 1));

  ManagementKey short_tdes = tdes;
  short_tdes.key.resize(16);
  EXPECT_FALSE(short_tdes.Cipher().ok());

  ManagementKey unknown = tdes;
  unknown.algo = ManagementKeyAlgo(6);
  EXPECT_EQ(unknown.Cipher().error().Text(), "unsupported key algo: unknown_6");

  ManagementKey aes;
  aes.algo = ManagementKeyAlgo::kAES256;
  aes.touch_policy = 2;
  aes.key = Bytes(32, 7);
  ASSERT_TRUE(aes.Cipher().ok());
  EXPECT_EQ(aes.Cipher()->BlockSize(), 16u);
  auto next = aes.Generate();
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next->algo, aes.algo);
  EXPECT_EQ(next->touch_policy, 2);
  EXPECT_EQ(next->key.size(), 32u);
  EXPECT_NE(next->key, aes.key);
  EXPECT_EQ(aes.key, Bytes(32, 7));
}

}  // namespace
}  // namespace tq::fedcreds::piv
