#include "sdk/credentials/iam_sidecar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/fakecloud/fake_cloud.h"
#include "lib/errors/status_error.h"
#include "tarvon/rozuz/priv/cicd/iam_sidecar/v1/iam_sidecar_service.pb.h"

namespace tq::sdk::credentials {
namespace {

namespace sidecar = tarvon::rozuz::priv::cicd::iam_sidecar::v1;
using fakes::FakeCloud;
using fakes::Reply;
using ::testing::HasSubstr;

constexpr char kMethod[] =
    "/tarvon.rozuz.priv.cicd.iam_sidecar.v1.IamSidecarService/GenerateAccessToken";

// A guard against a hung test, not a timing check.
Context Ctx() { return Context::Background().WithTimeout(std::chrono::seconds(60)).first; }

class IamSidecarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(fake_.Start(&error)) << error;
  }
  std::shared_ptr<IamSidecarCredentials> Creds() {
    return IAMSidecarWithAddr(fake_.address(), "sa-1", "inst-1");
  }
  FakeCloud fake_;
};

TEST_F(IamSidecarTest, AsksForTheServiceAccountOfTheInstallation) {
  sidecar::GenerateAccessTokenResponse response;
  response.set_access_token("q5.sidecar");
  response.mutable_expire_time()->set_seconds(1'800'000'000);
  response.mutable_expire_time()->set_nanos(5);
  ASSERT_TRUE(fake_.Script(kMethod, Reply::Ok(response)));
  auto creds = Creds();
  for (int i = 0; i < 2; ++i) {
    Result<CredentialsToken> token = creds->IAMToken(Ctx());
    ASSERT_TRUE(token.ok()) << token.error();
    EXPECT_EQ(token->token, "q5.sidecar");
    EXPECT_EQ(token->expires_at.Wall().time_since_epoch(),
              std::chrono::seconds(1'800'000'000) + std::chrono::nanoseconds(5));
  }
  const std::vector<fakes::Call> calls = fake_.Calls(kMethod);
  ASSERT_EQ(calls.size(), 2u);
  sidecar::GenerateAccessTokenRequest request;
  ASSERT_TRUE(calls[0].RequestAs(&request));
  EXPECT_EQ(request.service_account_id(), "sa-1");
  EXPECT_EQ(request.installation(), "inst-1");
  // Nothing is cached: each call opens its own connection.
  EXPECT_NE(calls[0].peer, calls[1].peer);
}

TEST_F(IamSidecarTest, MissingExpiryReadsAsTheEpoch) {
  sidecar::GenerateAccessTokenResponse response;
  response.set_access_token("q5.sidecar");
  ASSERT_TRUE(fake_.Script(kMethod, Reply::Ok(response)));
  Result<CredentialsToken> token = Creds()->IAMToken(Ctx());
  ASSERT_TRUE(token.ok());
  EXPECT_FALSE(token->expires_at.IsZero());
  EXPECT_EQ(token->expires_at.Wall().time_since_epoch().count(), 0);
}

TEST_F(IamSidecarTest, EmptyTokenIsAnError) {
  ASSERT_TRUE(fake_.Script(kMethod, Reply::Ok(sidecar::GenerateAccessTokenResponse())));
  Result<CredentialsToken> token = Creds()->IAMToken(Ctx());
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error().Text(), "iam-sidecar returned an empty access token");
}

TEST_F(IamSidecarTest, CallFailureKeepsItsStatus) {
  ASSERT_TRUE(fake_.Script(kMethod, Reply::Error(grpc::StatusCode::PERMISSION_DENIED, "no")));
  Result<CredentialsToken> token = Creds()->IAMToken(Ctx());
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error().Text(),
            "error getting token for service account sa-1 (installation inst-1) from "
            "iam-sidecar: rpc error: code = PermissionDenied desc = no");
  EXPECT_EQ(lib::errors::CodeOf(token.error()), lib::errors::StatusCode::kPermissionDenied);
}

TEST(IamSidecarDeadlineTest, UnreachableSidecarFailsAtTheTimeLimit) {
  // Nothing listens on port 1; the call waits for readiness until its limit.
  IamSidecarCredentials creds("127.0.0.1:1", "sa-1", "inst-1", std::chrono::milliseconds(300));
  Result<CredentialsToken> token = creds.IAMToken(Ctx());
  ASSERT_FALSE(token.ok());
  EXPECT_THAT(token.error().Text(),
              HasSubstr("error getting token for service account sa-1 (installation inst-1) "
                        "from iam-sidecar: rpc error: code = DeadlineExceeded"));
  EXPECT_EQ(lib::errors::CodeOf(token.error()), lib::errors::StatusCode::kDeadlineExceeded);
}

TEST(IamSidecarDeadlineTest, CallerCancellationEndsTheCall) {
  IamSidecarCredentials creds("127.0.0.1:1", "sa-1", "inst-1");
  auto [ctx, cancel] = Ctx().WithCancel();
  cancel();
  Result<CredentialsToken> token = creds.IAMToken(ctx);
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(lib::errors::CodeOf(token.error()), lib::errors::StatusCode::kCanceled);
}

}  // namespace
}  // namespace tq::sdk::credentials
