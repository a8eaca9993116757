#include "sdk/credentials/credentials.h"

#include <gtest/gtest.h>

namespace tq::sdk::credentials {
namespace {

TEST(CredentialsTest, KindsOfEachCredential) {
  const std::shared_ptr<Credentials> fixed = IAMToken("q5.a");
  const std::shared_ptr<Credentials> oauth = OAuthToken("w0_oauth");
  const std::shared_ptr<Credentials> none = std::make_shared<NoCredentials>();
  EXPECT_NE(AsNonExchangeable(fixed.get()), nullptr);
  EXPECT_EQ(AsExchangeable(fixed.get()), nullptr);
  EXPECT_NE(AsExchangeable(oauth.get()), nullptr);
  EXPECT_EQ(AsNonExchangeable(oauth.get()), nullptr);
  EXPECT_EQ(AsExchangeable(none.get()), nullptr);
  EXPECT_EQ(AsNonExchangeable(none.get()), nullptr);
  EXPECT_EQ(none->TypeName(), "credentials.NoCredentials");
}

TEST(CredentialsTest, FixedTokenIsHandedOutUnchanged) {
  const Context ctx = Context::Background();
  auto without = IAMToken("q5.abc");
  for (int i = 0; i < 2; ++i) {
    Result<CredentialsToken> token = without->IAMToken(ctx);
    ASSERT_TRUE(token.ok());
    EXPECT_EQ(token->token, "q5.abc");
    EXPECT_TRUE(token->expires_at.IsZero());
  }
  const Time at = Time::FromWall(lib::clock::WallTime(std::chrono::seconds(1'800'000'000)));
  Result<CredentialsToken> token = IAMTokenWithExpiry("q5.def", at)->IAMToken(ctx);
  ASSERT_TRUE(token.ok());
  EXPECT_EQ(token->token, "q5.def");
  EXPECT_TRUE(token->expires_at.Equal(at));
}

TEST(CredentialsTest, OAuthTokenRequestsCarryTheToken) {
  auto oauth = OAuthToken("w0_oauth");
  for (int i = 0; i < 2; ++i) {
    Result<CredentialsTokenRequest> request = AsExchangeable(oauth.get())->IAMTokenRequest();
    ASSERT_TRUE(request.ok());
    EXPECT_EQ(request->identity, CredentialsIdentity::kOAuthToken);
    EXPECT_EQ(request->token, "w0_oauth");
  }
}

}  // namespace
}  // namespace tq::sdk::credentials
