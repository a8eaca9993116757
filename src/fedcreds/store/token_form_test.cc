#include "fedcreds/store/token_form.h"

#include <gtest/gtest.h>

namespace tq::fedcreds::store {
namespace {

TEST(TokenFormTest, FormatAndParseRoundTrip) {
  std::string cipher("\x00\xff\x10 abc", 7);
  std::string form = FormatTokenForStore(cipher);
  EXPECT_EQ(form.rfind("tqtkn_00ff1020616263_", 0), 0u) << form;
  auto back = ParseUnloadedToken(form);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, cipher);
  // Upper-case hex is read as well.
  auto upper = ParseUnloadedToken("tqtkn_00FF1020616263_" + form.substr(form.rfind('_') + 1));
  ASSERT_TRUE(upper.ok());
  EXPECT_EQ(*upper, cipher);
}

TEST(TokenFormTest, CrcIsUnsignedDecimal) {
  // CRC-32C("abc") = 0x364B3FB7 = 910901175.
  EXPECT_EQ(FormatTokenForStore("abc"), "tqtkn_616263_910901175");
}

TEST(TokenFormTest, ParseErrors) {
  struct Case {
    std::string input;
    std::string error;
  } cases[] = {
      {"tqtkn_616263_910901176", "iam token is corrupted"},   // wrong checksum
      {"tqtkn_616263_0910901175", "iam token is corrupted"},  // leading zero
      {"xxtkn_616263_910901175", "iam token is corrupted"},   // wrong prefix
      {"tqtkn_616263", "iam token is corrupted"},             // two parts
      {"tqtkn_61_62_910901175", "iam token is corrupted"},    // four parts
      {"", "iam token is corrupted"},
      {"tqtkn_6g_1", "hex Decode fail: encoding/hex: invalid byte: U+0067 'g'"},
      {"tqtkn_616_1", "hex Decode fail: encoding/hex: odd length hex string"},
  };
  for (const auto& c : cases) {
    auto r = ParseUnloadedToken(c.input);
    ASSERT_FALSE(r.ok()) << c.input;
    EXPECT_EQ(r.error().Text(), c.error) << c.input;
  }
}

}  // namespace
}  // namespace tq::fedcreds::store
