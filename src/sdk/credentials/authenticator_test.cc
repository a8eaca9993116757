#include "sdk/credentials/authenticator.h"

#include <gtest/gtest.h>

#include "lib/errors/sdk_errors.h"
#include "lib/errors/status_error.h"
#include "sdk/sdk_test_util.h"
#include "tarvon/rozuz/iam/v1/iam_token_service.pb.h"

namespace tq::sdk::credentials {
namespace {

namespace errs = lib::errors;
namespace iam = tarvon::rozuz::iam::v1;
using fakes::FakeCloud;
using fakes::Reply;
using namespace std::chrono_literals;

class AuthenticatorTest : public testing::FakeCloudTest {
 protected:
  std::shared_ptr<AuthenticatorImpl> Make(std::shared_ptr<Credentials> creds) {
    auto endpoint = EndpointParams(fake_.address(), {PlaintextOption()}).Build();
    auto made = NewAuthenticatorFromEndpoint({}, std::move(creds), endpoint);
    EXPECT_TRUE(made.ok());
    return *made;
  }
};

TEST_F(AuthenticatorTest, ExchangesAnOAuthTokenWithCallIdsButNoIdempotencyKey) {
  const auto expires = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
  fake_.SetIamTokens({.token = "q5.exchanged", .expires_at = expires});
  auto token = Make(OAuthToken("w0_oauth"))->CreateIAMToken(Ctx());
  ASSERT_TRUE(token.ok()) << token.error();
  EXPECT_EQ(token->GetIamToken(), "q5.exchanged");
  EXPECT_EQ(token->GetExpiresAt().Wall(), lib::clock::WallTime(expires.time_since_epoch()));

  auto calls = fake_.Calls(FakeCloud::kIamCreate);
  ASSERT_EQ(calls.size(), 1u);
  iam::CreateIamTokenRequest sent;
  ASSERT_TRUE(calls[0].RequestAs(&sent));
  EXPECT_EQ(sent.tarvon_tessaly_oauth_token(), "w0_oauth");
  EXPECT_EQ(sent.jwt(), "");
  EXPECT_FALSE(calls[0].HasHeader("authorization"));
  EXPECT_TRUE(calls[0].HasHeader("x-request-id"));
  EXPECT_TRUE(calls[0].HasHeader("x-client-trace-id"));
  EXPECT_FALSE(calls[0].HasHeader("idempotency-key"));
}

TEST_F(AuthenticatorTest, PassesNonExchangeableTokensOnWithoutARequest) {
  auto token = Make(IAMToken("q5.fixed"))->CreateIAMToken(Ctx());
  ASSERT_TRUE(token.ok());
  EXPECT_EQ(token->token, "q5.fixed");
  EXPECT_TRUE(token->expires_at.IsZero());
  EXPECT_TRUE(fake_.Calls().empty());
}

TEST_F(AuthenticatorTest, FailuresAreAuthErrors) {
  auto bad_identity =
      std::make_shared<ExchangeableCredentialsFunc>([]() -> Result<CredentialsTokenRequest> {
        return CredentialsTokenRequest{static_cast<CredentialsIdentity>(3), "x"};
      });
  auto no_request = std::make_shared<ExchangeableCredentialsFunc>(
      []() -> Result<CredentialsTokenRequest> { return errs::New("JWT sign failed : no"); });
  const struct {
    std::string name;
    std::shared_ptr<Credentials> creds;
    std::string text;
  } cases[] = {
      {"none", std::make_shared<NoCredentials>(),
       "authentication error: unsupported credentials type credentials.NoCredentials"},
      {"null", nullptr, "authentication error: unsupported credentials type <nil>"},
      {"identity", bad_identity, "authentication error: invalid identity type"},
      {"request", no_request, "authentication error: JWT sign failed : no"},
  };
  for (const auto& c : cases) {
    auto token = Make(c.creds)->CreateIAMToken(Ctx());
    ASSERT_FALSE(token.ok()) << c.name;
    EXPECT_EQ(token.error().Text(), c.text) << c.name;
    EXPECT_TRUE(errs::As<errs::AuthError>(token.error())) << c.name;
  }
  EXPECT_TRUE(fake_.Calls().empty());

  ASSERT_TRUE(fake_.Script(FakeCloud::kIamCreate,
                           Reply::Error(grpc::StatusCode::UNAUTHENTICATED, "expired")));
  auto token = Make(OAuthToken("w0_oauth"))->CreateIAMToken(Ctx());
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(errs::CodeOf(token.error()), errs::StatusCode::kUnauthenticated);
  EXPECT_TRUE(token.error().Text().starts_with("authentication error: ")) << token.error();
}

TEST_F(AuthenticatorTest, ServiceAccountTokenIsAskedWithTheCallersToken) {
  auto token = Make(OAuthToken("w0_oauth"))->CreateIAMTokenForServiceAccount(Ctx(), "sa-7");
  ASSERT_TRUE(token.ok()) << token.error();
  EXPECT_EQ(token->token, "q5.fake-sa-iam-token");
  auto calls = fake_.Calls(FakeCloud::kIamCreateForServiceAccount);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Header("authorization"), "Bearer q5.fake-iam-token");
  iam::CreateIamTokenForServiceAccountRequest sent;
  ASSERT_TRUE(calls[0].RequestAs(&sent));
  EXPECT_EQ(sent.service_account_id(), "sa-7");

  fake_.ClearCalls();
  auto failed =
      Make(std::make_shared<NoCredentials>())->CreateIAMTokenForServiceAccount(Ctx(), "x");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().Text(),
            "authentication error: authentication error: unsupported credentials type "
            "credentials.NoCredentials");
  EXPECT_TRUE(fake_.Calls().empty());
}

}  // namespace
}  // namespace tq::sdk::credentials
