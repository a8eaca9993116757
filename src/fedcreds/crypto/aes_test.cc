#include "fedcreds/crypto/aes.h"

#include <gtest/gtest.h>

namespace tq::fedcreds::crypto {
namespace {

Key KeyOf(uint8_t b) {
  Key k;
  k.fill(b);
  return k;
}

TEST(AesTest, RoundTripWithFreshNonce) {
  auto a = AesEncrypt("secret token", KeyOf(1));
  auto b = AesEncrypt("secret token", KeyOf(1));
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->size(), 12u + 12u + 16u);
  EXPECT_NE(*a, *b);
  auto plain = AesDecrypt(*a, KeyOf(1));
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(*plain, "secret token");
}

TEST(AesTest, DecryptFailures) {
  auto sealed = AesEncrypt("x", KeyOf(1));
  ASSERT_TRUE(sealed.ok());
  std::string damaged = *sealed;
  damaged.back() ^= 1;
  struct Case {
    std::string name;
    std::string input;
    Key key;
    std::string error;
  } cases[] = {
      {"exactly the nonce", std::string(12, 'a'), KeyOf(1), "cipher text length is too small"},
      {"empty", "", KeyOf(1), "cipher text length is too small"},
      {"other machine", *sealed, KeyOf(2), "cipher: message authentication failed"},
      {"damaged", damaged, KeyOf(1), "cipher: message authentication failed"},
      {"shorter than a tag", std::string(13, 'a'), KeyOf(1),
       "cipher: message authentication failed"},
  };
  for (const auto& c : cases) {
    auto r = AesDecrypt(c.input, c.key);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().Text(), c.error) << c.name;
  }
}

TEST(MachineKeyTest, SeamAndMachineIdentifier) {
  SetMachineKeyForTesting(KeyOf(7));
  auto k = AesKey256FromMachineID();
  ASSERT_TRUE(k.ok());
  EXPECT_EQ(*k, KeyOf(7));
  SetMachineKeyForTesting(std::nullopt);
  // The build hosts have a machine id; the key is stable between calls.
  auto a = AesKey256FromMachineID();
  auto b = AesKey256FromMachineID();
  if (a.ok()) {
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(*a, *b);
  }
}

}  // namespace
}  // namespace tq::fedcreds::crypto
