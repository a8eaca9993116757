// Masking of the IAM messages before they are logged: tokens in their partial
// forms, key and access-key secrets hidden, public keys dropped, and the
// resources that only carry a masked secret left alone.
#include <gmock/gmock.h>
#include <google/protobuf/any.pb.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/mask/masker.h"
#include "schema/pool.h"

namespace tq {
namespace {

namespace pb = google::protobuf;

constexpr char kHidden[] = "*** hidden ***";

std::unique_ptr<pb::Message> Parse(const std::string& type, const std::string& text) {
  std::unique_ptr<pb::Message> m = schema::NewMessage("tarvon.rozuz.iam.v1." + type);
  EXPECT_NE(m, nullptr) << type;
  if (m != nullptr) EXPECT_TRUE(pb::TextFormat::ParseFromString(text, m.get())) << text;
  return m;
}

std::unique_ptr<pb::Message> Masked(const std::string& type, const std::string& text) {
  std::unique_ptr<pb::Message> m = Parse(type, text);
  if (m != nullptr) lib::mask::HideSensitive(m.get());
  return m;
}

std::string Text(const pb::Message& m) {
  std::string out;
  pb::TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  printer.PrintToString(m, &out);
  return out;
}

struct Case {
  std::string type, in, want;  // `want` empty: the message stays as it was
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::unique_ptr<pb::Message> got = Masked(c.type, c.in);
    std::unique_ptr<pb::Message> want = Parse(c.type, c.want.empty() ? c.in : c.want);
    if (got == nullptr || want == nullptr) continue;
    EXPECT_EQ(Text(*got), Text(*want)) << c.type << " { " << c.in << " }";
  }
}

TEST(IamMasking, Tokens) {
  RunCases({
      // The IAM token keeps its kind and payload and shows a checksum.
      {"CreateIamTokenResponse", R"p(iam_token: "q5.abc.sig" expires_at { seconds: 5 })p",
       R"p(iam_token: "q5.abc.**** (36F38B3F)" expires_at { seconds: 5 })p"},
      {"CreateIamTokenResponse", R"p(iam_token: "q5..abc..sig")p",
       R"p(iam_token: "q5.abc.**** (21C41E2A)")p"},
      {"CreateIamTokenResponse", R"p(iam_token: "k5.cookie.sig")p",
       R"p(iam_token: "*** hidden ***")p"},
      {"CreateIamTokenResponse", R"p(iam_token: "q5.a.b.c")p", R"p(iam_token: "*** hidden ***")p"},
      {"CreateIamTokenResponse", "", ""},
      {"RevokeIamTokenRequest", R"p(iam_token: "q5.abc.sig")p",
       R"p(iam_token: "q5.abc.**** (36F38B3F)")p"},
      {"RevokeIamTokenRequest", R"p(iam_token: "opaque")p", R"p(iam_token: "*** hidden ***")p"},
      // The OAuth token of the older kind is hidden even when empty.
      {"CreateIamTokenRequest", R"p(tarvon_tessaly_oauth_token: "w0_secret")p",
       R"p(tarvon_tessaly_oauth_token: "*** hidden ***")p"},
      {"CreateIamTokenRequest", R"p(tarvon_tessaly_oauth_token: "")p",
       R"p(tarvon_tessaly_oauth_token: "*** hidden ***")p"},
      {"CreateIamTokenRequest", R"p(jwt: "header.payload")p", R"p(jwt: "*** hidden ***")p"},
      {"CreateIamTokenRequest", R"p(jwt: "")p", R"p(jwt: "")p"},
      // A refresh token only keeps its parts with its own three-character prefix.
      {"RevokeRefreshTokenRequest", R"p(refresh_token: "rq5.payload.sig")p",
       R"p(refresh_token: "rq5.payload.**** (F16B33C1)")p"},
      {"RevokeRefreshTokenRequest", R"p(refresh_token: "q5.abc.sig")p",
       R"p(refresh_token: "*** hidden ***")p"},
      {"RevokeRefreshTokenRequest", R"p(refresh_token_id: "rt-id")p", ""},
      {"RevokeRefreshTokenRequest", R"p(refresh_token: "nodots")p",
       R"p(refresh_token: "*** hidden ***")p"},
      {"RevokeRefreshTokenRequest", R"p(refresh_token: "")p", ""},
      // Subjects are masked through the subject's own rows.
      {"GetSubjectResponse", R"p(subject { sub: "u" name: "Jane" })p",
       R"p(subject { sub: "u" name: "*** hidden ***" })p"},
      {"GetSubjectResponse", "", ""},
      {"ListSubjectsResponse", R"p(subjects { name: "A" } subjects { sub: "b" })p",
       R"p(subjects { name: "*** hidden ***" } subjects { sub: "b" })p"},
  });
}

TEST(IamMasking, JwtKeepsHeaderAndPayload) {
  std::unique_ptr<pb::Message> m = Masked("CreateIamTokenRequest", R"p(jwt: "eyJh.eyJw.c2ln")p");
  ASSERT_NE(m, nullptr);
  EXPECT_THAT(Text(*m),
              ::testing::MatchesRegex(R"p(jwt: "eyJh\.eyJw\.\*\*\*\* \([0-9A-F]{8}\)" ?)p"));
}

TEST(IamMasking, KeysAndSecrets) {
  const std::string secret70(70, 's'), secret69(69, 's');
  RunCases({
      // Authorized keys: the public key is dropped wherever a key appears.
      {"Key", R"p(id: "k" service_account_id: "sa" public_key: "PUB" description: "d")p",
       R"p(id: "k" service_account_id: "sa" description: "d")p"},
      {"ListKeysResponse", R"p(keys { public_key: "A" } keys { id: "b" public_key: "B" })p",
       R"p(keys {} keys { id: "b" })p"},
      {"CreateKeyResponse", R"p(key { id: "k" public_key: "PUB" } private_key: "PRIV")p",
       R"p(key { id: "k" } private_key: "*** hidden ***")p"},
      {"CreateKeyResponse", R"p(private_key: "")p", ""},
      // API keys: the secret is hidden, the resource with its masked form is not touched.
      {"CreateApiKeyResponse",
       R"p(api_key { id: "a" masked_secret: "AQVN***" description: "d" scopes: "x" } secret: "AQVNxyz")p",
       R"p(api_key { id: "a" masked_secret: "AQVN***" description: "d" scopes: "x" } secret: "*** hidden ***")p"},
      {"CreateApiKeyResponse", R"p(api_key { masked_secret: "AQVN***" })p", ""},
      {"ListApiKeysResponse", R"p(api_keys { masked_secret: "AQVN***" })p", ""},
      {"ApiKey", R"p(masked_secret: "AQVN***")p", ""},
      // OAuth client secrets: a long value keeps 16 bytes, anything else is hidden.
      {"CreateOAuthClientSecretResponse",
       R"p(oauth_client_secret { masked_secret: "m***" } secret_value: ")p" + secret70 + "\"",
       R"p(oauth_client_secret { masked_secret: "m***" } secret_value: ")p" + std::string(16, 's') +
           "***\""},
      {"CreateOAuthClientSecretResponse", R"p(secret_value: ")p" + secret69 + "\"",
       R"p(secret_value: "*** hidden ***")p"},
      {"CreateOAuthClientSecretResponse", R"p(secret_value: "")p",
       R"p(secret_value: "*** hidden ***")p"},
      // AWS-compatible keys.
      {"awscompatibility.CreateAccessKeyResponse",
       R"p(access_key { id: "a" key_id: "YCAJ" } secret: "YCM")p",
       R"p(access_key { id: "a" key_id: "YCAJ" } secret: "*** hidden ***")p"},
      {"awscompatibility.CreateAccessKeyResponse", R"p(secret: "")p", ""},
      {"awscompatibility.CreateEphemeralAccessKeyResponse",
       R"p(access_key_id: "id" secret: "x" session_token: "z5.sess.sig" expires_at { seconds: 1 })p",
       R"p(access_key_id: "id" secret: "*** hidden ***" session_token: "z5.sess.**** (16F61EBA)" expires_at { seconds: 1 })p"},
      // Empty pieces do not count, but the checksum covers the token as sent.
      {"awscompatibility.CreateEphemeralAccessKeyResponse", R"p(session_token: "z5..sess.sig")p",
       R"p(session_token: "z5.sess.**** (929317B6)")p"},
      {"awscompatibility.CreateEphemeralAccessKeyResponse", R"p(session_token: ".z5.sess.sig.")p",
       R"p(session_token: "z5.sess.**** (B7DDC0FF)")p"},
      {"awscompatibility.CreateEphemeralAccessKeyResponse", R"p(session_token: "q5.sess.sig")p",
       R"p(session_token: "*** hidden ***")p"},
      {"awscompatibility.CreateEphemeralAccessKeyResponse", R"p(session_token: "z5.sess")p",
       R"p(session_token: "*** hidden ***")p"},
      {"awscompatibility.CreateEphemeralAccessKeyResponse", R"p(session_token: "z5.a.b.c")p",
       R"p(session_token: "*** hidden ***")p"},
      {"awscompatibility.CreateEphemeralAccessKeyResponse", R"p(secret: "" session_token: "")p",
       ""},
  });
}

// A finished operation's response is masked through its own type; an API key
// packed there has nothing to mask.
TEST(IamMasking, OperationsInListResponses) {
  std::unique_ptr<pb::Message> key = Parse("CreateKeyResponse", R"p(private_key: "PRIV")p");
  std::unique_ptr<pb::Message> api_key = Parse("ApiKey", R"p(id: "a" masked_secret: "AQVN***")p");
  ASSERT_NE(key, nullptr);
  ASSERT_NE(api_key, nullptr);
  auto op = [](const std::string& type, const pb::Message& m) {
    return R"p(operations { id: "op" response { [type.googleapis.com/tarvon.rozuz.iam.v1.)p" +
           type + "] { " + Text(m) + " } } }";
  };
  for (const std::string& list : {"ListKeyOperationsResponse", "ListApiKeyOperationsResponse",
                                  "ListServiceAccountOperationsResponse",
                                  "awscompatibility.ListAccessKeyOperationsResponse"}) {
    std::unique_ptr<pb::Message> m =
        Masked(list, op("CreateKeyResponse", *key) + " " + op("ApiKey", *api_key));
    ASSERT_NE(m, nullptr);
    const std::string text = Text(*m);
    EXPECT_THAT(text, ::testing::HasSubstr(kHidden)) << list;
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("PRIV"))) << list;
    EXPECT_THAT(text, ::testing::HasSubstr("AQVN***")) << list;
  }
}

}  // namespace
}  // namespace tq
