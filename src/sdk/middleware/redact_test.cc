#include "sdk/middleware/redact.h"

#include <gtest/gtest.h>

#include <string>

#include "tarvon/rozuz/iam/v1/iam_token_service.pb.h"

namespace tq::sdk::middleware {
namespace {

using Json = nlohmann::ordered_json;

std::string Stars(size_t n) { return std::string(n, '*'); }
std::string Chars(size_t n, char c = 'a') { return std::string(n, c); }

TEST(RedactCredentialsTest, EachShapeIsRedacted) {
  const std::string tail43 = Chars(43, 'x');
  const struct {
    std::string name, in, want;
  } cases[] = {
      {"cookie", "k5.abc." + tail43 + "==", "k5." + Stars(3 + 1 + 43 + 2)},
      {"iam token", "q5.ab-_=." + tail43, "q5." + Stars(5 + 1 + 43)},
      {"iam token in text", "token q5.ab." + tail43 + " end", "token q5." + Stars(46) + " end"},
      {"iam token with a short tail stays", "q5.ab." + Chars(42), "q5.ab." + Chars(42)},
      {"api key", "TVAK" + Chars(36), "TVAK" + Stars(36)},
      {"static key secret", "TV" + Chars(38, 'z'), "TV" + Stars(38)},
      {"refresh token", "rq5.ab." + tail43, "rq5." + Stars(46)},
      {"session token", "z5.ab." + tail43, "z5." + Stars(46)},
      {"oauth token", "w0_" + Chars(20), "w" + Stars(22)},
      {"oauth digit out of range stays", "w7_" + Chars(20), "w7_" + Chars(20)},
      {"jwt in free text", "see eyJhbGci.eyJzdWIi.c2ln-_ please",
       "see eyJ" + Stars(21) + " please"},
      {"aws key id", "AKIA" + Chars(16, 'Q'), "AKIA" + Stars(16)},
      {"aws secret setting", "AWS_Secret_Access_Key = " + Chars(40, '/'),
       "AWS_Secret_Access_Key = [REDACTED]"},
      {"bearer", "Authorization: bearer " + Chars(26), "Authorization: Bearer " + Stars(26)},
      {"url credentials", "https://user:pa55@host.example/path",
       "https://[REDACTED]@host.example/path"},
      {"password with colon and blank", "the Password: hunter2 is set",
       "the Password: [REDACTED] is set"},
      {"password with equals", "password=\"x\" password=abc", "password=\"x\" password=[REDACTED]"},
      {"plain text", "nothing secret here", "nothing secret here"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RedactCredentials(c.in), c.want) << c.name;
}

TEST(RedactCredentialsTest, HeadersAndSecretNames) {
  EXPECT_TRUE(IsDeniedHeader("authorization"));
  EXPECT_TRUE(IsDeniedHeader("Authorization"));
  EXPECT_TRUE(IsDeniedHeader("X-Morvel-Auth-Ticket"));
  EXPECT_FALSE(IsDeniedHeader("x-request-id"));
  EXPECT_TRUE(IsSecretFieldName("iam_token"));
  EXPECT_TRUE(IsSecretFieldName("tarvon_tessaly_oauth_token"));
  EXPECT_FALSE(IsSecretFieldName("Password"));  // exact, case-sensitive
  EXPECT_FALSE(IsSecretFieldName("token"));
}

TEST(CleanJsonTreeTest, HidesStringsUnderSecretNamesAndKeepsOtherScalars) {
  Json tree = Json::parse(R"({
    "iam_token": "q5.abc",
    "secret": {"a": "s", "n": 5, "flag": true, "none": null, "list": ["x", {"deep": "y"}]},
    "note": "password: abc",
    "items": [{"password": "p"}, {"name": "n"}]
  })");
  CleanJsonTree(&tree);
  EXPECT_EQ(
      tree.dump(),
      R"({"iam_token":"*** hidden ***","secret":{"a":"*** hidden ***","n":5,"flag":true,)"
      R"("none":null,"list":["*** hidden ***",{"deep":"*** hidden ***"}]},)"
      R"("note":"password: [REDACTED]","items":[{"password":"*** hidden ***"},{"name":"n"}]})");
}

TEST(CleanPayloadTest, RendersTypedMessagesWithProtoNames) {
  EXPECT_FALSE(CleanPayload(nullptr).has_value());

  tarvon::rozuz::iam::v1::CreateIamTokenRequest request;
  request.set_jwt("eyJa.eyJb.sig");
  auto payload = CleanPayload(&request);
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(payload->dump(), R"({"jwt":"*** hidden ***"})");

  tarvon::rozuz::iam::v1::CreateIamTokenResponse response;
  response.set_iam_token("q5.secret");
  response.mutable_expires_at()->set_seconds(1);
  payload = CleanPayload(&response);
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(payload->dump(),
            R"({"iam_token":"*** hidden ***","expires_at":"1970-01-01T00:00:01Z"})");

  tarvon::rozuz::iam::v1::CreateIamTokenForServiceAccountRequest empty;
  payload = CleanPayload(&empty);
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(payload->dump(), "{}");
}

}  // namespace
}  // namespace tq::sdk::middleware
