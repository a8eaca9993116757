#include "lib/mask/forms.h"

#include <gtest/gtest.h>

#include <string>

namespace tq::lib::mask {
namespace {

const std::string k31(31, 'x');
const std::string k32(32, 'x');

TEST(MaskForms, Crc32Bytes) {
  EXPECT_EQ(CRC32Bytes("abc"), "364B3FB7");
  EXPECT_EQ(CRC32Bytes("a.b.c"), "24369BA1");
}

TEST(MaskForms, HideCRC32String) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", ""},
      {"a", "*** hidden ***"},
      {k31, "*** hidden ***"},
      {k32, "*** Hidden. (CRC-32c: ADDCFE07) ***"},
  };
  for (const Case& c : cases) EXPECT_EQ(HideCRC32String(c.in), c.want) << c.in;
}

TEST(MaskForms, HideToken) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", ""},
      {"a.b.c", "a.b.**** (24369BA1)"},
      {"abc", "364B3FB7"},
      // Empty pieces are dropped before counting; the CRC covers the whole value.
      {"a..b.c", "a.b.**** (08EED81A)"},
      {"a.b.c.d", "40A6F0B1"},
  };
  for (const Case& c : cases) EXPECT_EQ(HideToken(c.in), c.want) << c.in;
}

TEST(MaskForms, HideJWTCredential) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", ""},
      {"header.payload.signature", "header.payload.**** (9AEC5A09)"},
      // Empty pieces count: an empty payload still shows.
      {"h..s", "h..**** (239C86FA)"},
      {"a.b.c.d", "*** hidden ***"},
      {"abc", "*** hidden ***"},
  };
  for (const Case& c : cases) EXPECT_EQ(HideJWTCredential(c.in), c.want) << c.in;
}

TEST(MaskForms, HideIAMCredential) {
  struct Case {
    std::string_view prefix;
    std::string in, want;
  } cases[] = {
      {kIamTokenMarker, "", ""},
      {kIamTokenMarker, "q5.abc.sig", "q5.abc.**** (36F38B3F)"},
      {kIamTokenMarker, "q5..abc..sig", "q5.abc.**** (21C41E2A)"},
      {kIamCookieMarker, "k5.cookie.sig", "k5.cookie.**** (E2DB41FA)"},
      {kRefreshTokenMarker, "rq5.payload.sig", "rq5.payload.**** (F16B33C1)"},
      {kSessionTokenMarker, "z5.sess.sig", "z5.sess.**** (16F61EBA)"},
      // Another kind's token, or a token of another shape, shows nothing.
      {kIamTokenMarker, "k5.cookie.sig", "*** hidden ***"},
      {kIamCookieMarker, "q5.abc.sig", "*** hidden ***"},
      {kIamTokenMarker, "q5.abc", "*** hidden ***"},
      {kIamTokenMarker, "q5.a.b.c", "*** hidden ***"},
      {kIamTokenMarker, "secret", "*** hidden ***"},
  };
  for (const Case& c : cases) EXPECT_EQ(HideIAMCredential(c.prefix, c.in), c.want) << c.in;
}

TEST(MaskForms, MarkersAreDistinct) {
  std::string_view m[] = {kIamTokenMarker, kIamCookieMarker, kRefreshTokenMarker,
                          kSessionTokenMarker};
  for (size_t i = 0; i < std::size(m); ++i) {
    for (size_t j = i + 1; j < std::size(m); ++j) EXPECT_NE(m[i], m[j]);
  }
  EXPECT_EQ(kRefreshTokenMarker.size(), 3u);
  EXPECT_EQ(kIamTokenMarker.size(), 2u);
}

TEST(MaskForms, HideClientSecret) {
  const std::string s69(69, 's');
  const std::string s70 = "0123456789abcdef" + std::string(54, 's');
  EXPECT_EQ(HideClientSecret(""), "*** hidden ***");
  EXPECT_EQ(HideClientSecret("short"), "*** hidden ***");
  EXPECT_EQ(HideClientSecret(s69), "*** hidden ***");
  EXPECT_EQ(HideClientSecret(s70), "0123456789abcdef***");
}

}  // namespace
}  // namespace tq::lib::mask
