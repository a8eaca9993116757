#include "fedcreds/signin/oauth_client.h"

#include <gtest/gtest.h>

#include "fedcreds/signin/test_env.h"
#include "lib/clock/fake_clock.h"

namespace tq::fedcreds::signin {
namespace {

TEST(OAuthClientTest, AuthCodeURLSortsAndEscapes) {
  OAuthConfig c;
  c.client_id = "tq client";
  c.scopes = {"openid", "offline_access"};
  c.auth_url = "https://auth.example/oauth/authorize";
  c.redirect_url = "http://127.0.0.1:4242/auth/callback";
  std::string url =
      AuthCodeURL(c, "st", {{"prompt", {"select_account"}}, {"code_challenge_method", {"S256"}}});
  EXPECT_EQ(url,
            "https://auth.example/oauth/authorize?client_id=tq+client&code_challenge_method=S256&"
            "prompt=select_account&redirect_uri=http%3A%2F%2F127.0.0.1%3A4242%2Fauth%2Fcallback&"
            "response_type=code&scope=openid+offline_access&state=st");
}

class ExchangeTest : public FakeServiceTest {
 protected:
  OAuthConfig Config() {
    OAuthConfig c;
    c.client_id = "tq";
    c.scopes = {"openid"};
    c.auth_url = BaseUrl() + "/oauth/authorize";
    c.token_url = BaseUrl() + "/oauth/token";
    c.redirect_url = "http://127.0.0.1:1/auth/callback";
    c.clock = &clock_;
    return c;
  }
  lib::clock::FakeClock clock_;
};

TEST_F(ExchangeTest, BasicFirstThenClientIdInForm) {
  // challenge of verifier "v" (SHA-256, base64url).
  const std::string kChallenge = "TJRIXgwhrmxBzh3-e2v6zupato5AokdvUCCOUm9QYIA";
  for (bool reject_basic : {false, true}) {
    server_.options().reject_basic_auth = reject_basic;
    server_.RegisterCode("c1", kChallenge, "http://127.0.0.1:1/auth/callback", "");
    auto token =
        ExchangeToken(Config(), base::Context::Background(), "c1", {{"code_verifier", {"v"}}});
    ASSERT_TRUE(token.ok()) << token.error();
    EXPECT_EQ(token->expiry, (base::Timestamp{1700003600, 0}));
    EXPECT_FALSE(token->refresh_token.empty());
  }
  auto reqs = server_.Requests("/oauth/token");
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].Header("Authorization"), "Basic dHE6");  // "tq:"
  EXPECT_EQ(reqs[0].Param("client_id"), "");
  EXPECT_EQ(reqs[2].Header("Authorization"), "");
  EXPECT_EQ(reqs[2].Param("client_id"), "tq");
  EXPECT_EQ(reqs[2].Param("grant_type"), "authorization_code");
  EXPECT_EQ(reqs[2].Param("redirect_uri"), "http://127.0.0.1:1/auth/callback");
}

TEST_F(ExchangeTest, ServerRefusalIsReported) {
  auto token = ExchangeToken(Config(), base::Context::Background(), "unknown", {});
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error().Text(),
            "oauth2: cannot fetch token: 400 Bad Request\nResponse: "
            "{\"error\":\"invalid_grant\",\"error_description\":\"unknown code\"}");
}

TEST_F(ExchangeTest, ReuseOrRefresh) {
  OAuthToken stored{"old", "", "rt", base::Timestamp{1700000010, 0}};
  auto same = ReuseOrRefresh(Config(), base::Context::Background(), stored);
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(same->access_token, "old");  // 10 s left: no request
  EXPECT_TRUE(server_.Requests().empty());
  stored.expiry = base::Timestamp{1700000009, 999999999};
  auto refused = ReuseOrRefresh(Config(), base::Context::Background(), stored);
  ASSERT_FALSE(refused.ok());  // the fake knows no "rt"
  EXPECT_EQ(server_.Requests("/oauth/token").back().Param("grant_type"), "refresh_token");
  EXPECT_EQ(server_.Requests("/oauth/token").back().Param("scope"), "");
}

}  // namespace
}  // namespace tq::fedcreds::signin
