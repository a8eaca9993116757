// The IAM-token step over the whole call path against the fake platform.
#include <gtest/gtest.h>

#include <thread>

#include "lib/clock/fake_clock.h"
#include "lib/errors/status_error.h"
#include "lib/log/core.h"
#include "lib/log/test_writer.h"
#include "sdk/call_ids.h"
#include "sdk/credentials/metadata_service.h"
#include "sdk/credentials/service_account_key.h"
#include "sdk/credentials/test_keys.h"
#include "sdk/middleware/grpc_debug.h"
#include "sdk/middleware/iam_token_credentials.h"
#include "sdk/sdk_test_util.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/iam/v1/iam_token_service.pb.h"

namespace tq::sdk::middleware {
namespace {

namespace errs = lib::errors;
namespace log = lib::log;
namespace compute = tarvon::rozuz::compute::v1;
namespace iam = tarvon::rozuz::iam::v1;
using fakes::FakeCloud;
using fakes::Reply;
using namespace std::chrono_literals;

constexpr char kInstanceGet[] = "tarvon.rozuz.compute.v1.InstanceService.Get";
// An IAM token of the platform's shape: marker, two dotted parts, a long tail.
const std::string kIamToken = "q5.4qTnWm8T." + std::string(60, 'K') + "-x_Q";

std::shared_ptr<credentials::ExchangeableCredentials> KeyCredentials() {
  credentials::Key key;
  key.set_id("key-1");
  key.set_service_account_id("sa-1");
  key.set_private_key(credentials::testing::Keys().pkcs1);
  auto creds = credentials::ServiceAccountKey(key);
  EXPECT_TRUE(creds.ok());
  return *creds;
}

class IamTokenFakeTest : public testing::FakeCloudTest {
 protected:
  void SetUp() override {
    FakeCloudTest::SetUp();
    compute::Instance instance;
    instance.set_id("i1");
    ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(instance)));
  }

  log::Logger Logger(log::Level level) {
    log::EncoderConfig config;
    config.message_key = "m";
    config.level_key = "l";
    return log::Logger(log::NewCore(log::NewJsonEncoder(config), out_, level));
  }

  // An SDK over the fake with the run's middleware and the IAM step of `creds`.
  std::shared_ptr<Sdk> MakeSdk(std::shared_ptr<credentials::Credentials> creds,
                               log::Logger logger = {}) {
    auto sdk = Sdk::Build(
        Ctx(), {WithCredentials(IamTokenCredentials(std::move(creds), logger, clock_)),
                WithEndpointsResolver(testing::PlaintextResolver(
                    fake_.address(), {"tarvon.rozuz.compute.v1", "tarvon.rozuz.iam.v1"})),
                WithPlaintext(),
                WithCustomDialOptions({WithMiddleware(IdempotencyMiddleware()),
                                       WithMiddleware(RequestIdMiddleware()),
                                       WithMiddleware(GrpcDebugMiddleware(logger))})});
    EXPECT_TRUE(sdk.ok()) << sdk.error();
    return sdk.ok() ? *sdk : nullptr;
  }

  errs::Error GetInstance(const Sdk& sdk) {
    compute::GetInstanceRequest request;
    request.set_instance_id("i1");
    compute::Instance response;
    return Invoke(sdk, Ctx(), kInstanceGet, request, &response);
  }

  // The fake clock's time `d` ahead, as the fake platform takes expiries.
  std::chrono::system_clock::time_point ClockPlus(lib::clock::Duration d) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            clock_->Now().Add(d).Wall().time_since_epoch()));
  }

  iam::CreateIamTokenRequest ExchangeRequest(size_t index = 0) {
    iam::CreateIamTokenRequest sent;
    auto calls = fake_.Calls(FakeCloud::kIamCreate);
    EXPECT_GT(calls.size(), index);
    if (calls.size() > index) EXPECT_TRUE(calls[index].RequestAs(&sent));
    return sent;
  }

  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  std::shared_ptr<log::StringWriter> out_ = std::make_shared<log::StringWriter>();
};

TEST_F(IamTokenFakeTest, OAuthTokenIsExchangedOnceAndTheCallCarriesTheIamToken) {
  auto sdk = MakeSdk(credentials::OAuthToken("w0_oauth-token"), Logger(log::Level::kWarn));
  ASSERT_FALSE(GetInstance(*sdk));
  ASSERT_FALSE(GetInstance(*sdk));

  ASSERT_EQ(fake_.Calls(FakeCloud::kIamCreate).size(), 1u);
  EXPECT_EQ(ExchangeRequest().tarvon_tessaly_oauth_token(), "w0_oauth-token");
  EXPECT_EQ(ExchangeRequest().jwt(), "");
  for (const auto& call :
       fake_.Calls(std::string("/tarvon.rozuz.compute.v1.InstanceService/Get"))) {
    EXPECT_EQ(call.Header("authorization"), "Bearer q5.fake-iam-token");
  }
  // The deprecation warning comes with the one exchange.
  const std::string text = out_->Text();
  const std::string warning = "OAuthToken credetial provider is deprecated.";
  ASSERT_NE(text.find(warning), std::string::npos) << text;
  EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos) << text;
}

TEST_F(IamTokenFakeTest, KeyCredentialsSendAFreshJwtOnEachExchange) {
  fake_.SetIamTokens({.token = "q5.first", .expires_at = ClockPlus(1h)});
  auto sdk = MakeSdk(KeyCredentials());
  ASSERT_FALSE(GetInstance(*sdk));
  clock_->Advance(1h);
  fake_.SetIamTokens({.token = "q5.second", .expires_at = ClockPlus(1h)});
  ASSERT_FALSE(GetInstance(*sdk));
  ASSERT_EQ(fake_.Calls(FakeCloud::kIamCreate).size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    auto sent = ExchangeRequest(i);
    EXPECT_EQ(sent.tarvon_tessaly_oauth_token(), "");
    EXPECT_EQ(std::count(sent.jwt().begin(), sent.jwt().end(), '.'), 2) << sent.jwt();
  }
  EXPECT_EQ(
      fake_.Calls("/tarvon.rozuz.compute.v1.InstanceService/Get").back().Header("authorization"),
      "Bearer q5.second");
}

TEST_F(IamTokenFakeTest, RefreshesAtExpiryByTheClock) {
  fake_.SetIamTokens({.token = "q5.first", .expires_at = ClockPlus(1h)});
  auto sdk = MakeSdk(credentials::OAuthToken("w0_oauth-token"));
  ASSERT_FALSE(GetInstance(*sdk));
  clock_->Advance(1h - 1ms);
  ASSERT_FALSE(GetInstance(*sdk));
  EXPECT_EQ(fake_.Calls(FakeCloud::kIamCreate).size(), 1u);
  clock_->Advance(1ms);
  ASSERT_FALSE(GetInstance(*sdk));
  EXPECT_EQ(fake_.Calls(FakeCloud::kIamCreate).size(), 2u);
}

TEST_F(IamTokenFakeTest, TenConcurrentCallersCauseOneExchange) {
  auto sdk = MakeSdk(KeyCredentials());
  std::vector<std::thread> threads;
  std::vector<errs::Error> results(10);
  for (int i = 0; i < 10; ++i) {
    threads.emplace_back([&, i] { results[i] = GetInstance(*sdk); });
  }
  for (auto& t : threads) t.join();
  for (const auto& err : results) EXPECT_FALSE(err) << err;
  EXPECT_EQ(fake_.Calls(FakeCloud::kIamCreate).size(), 1u);
  EXPECT_EQ(fake_.Calls("/tarvon.rozuz.compute.v1.InstanceService/Get").size(), 10u);
}

TEST_F(IamTokenFakeTest, PermissionDeniedOnExchangeFailsTheCallAsUnauthenticated) {
  ASSERT_TRUE(fake_.Script(FakeCloud::kIamCreate,
                           Reply::Error(grpc::StatusCode::PERMISSION_DENIED, "key revoked")));
  auto sdk = MakeSdk(KeyCredentials());
  errs::Error err = GetInstance(*sdk);
  ASSERT_TRUE(err);
  auto status = errs::FindStatus(err);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, errs::StatusCode::kUnauthenticated);
  EXPECT_NE(status->message.find("iam Token create failed: authentication error: "),
            std::string::npos)
      << status->message;
  EXPECT_NE(status->message.find("code = PermissionDenied desc = key revoked"), std::string::npos)
      << status->message;
  EXPECT_TRUE(fake_.Calls("/tarvon.rozuz.compute.v1.InstanceService/Get").empty());

  // Unauthenticated from the token service reaches the caller as it is.
  fake_.ClearScripts();
  ASSERT_TRUE(fake_.Script(FakeCloud::kIamCreate,
                           Reply::Error(grpc::StatusCode::UNAUTHENTICATED, "jwt expired")));
  err = GetInstance(*sdk);
  ASSERT_TRUE(err);
  EXPECT_EQ(errs::CodeOf(err), errs::StatusCode::kUnauthenticated);
  EXPECT_EQ(errs::FindStatus(err)->message, "jwt expired");
}

TEST_F(IamTokenFakeTest, DebugLogOfAFullCallShowsNoTokenOrJwt) {
  fake_.SetIamTokens({.token = kIamToken});
  compute::Instance instance;
  instance.set_id("i1");
  instance.set_description("issued " + kIamToken);  // a token echoed in free text
  fake_.ClearScripts();
  ASSERT_TRUE(fake_.Script(kInstanceGet, Reply::Ok(instance)));

  auto sdk = MakeSdk(KeyCredentials(), Logger(log::Level::kDebug));
  ASSERT_FALSE(GetInstance(*sdk));

  const std::string jwt = ExchangeRequest().jwt();
  ASSERT_FALSE(jwt.empty());
  const std::string text = out_->Text();
  // Both the exchange (on the authenticator's own connection) and the call are logged.
  EXPECT_NE(text.find("Request IamTokenService/Create"), std::string::npos) << text;
  EXPECT_NE(text.find("Response InstanceService/Get"), std::string::npos) << text;
  EXPECT_EQ(text.find(kIamToken), std::string::npos) << text;
  EXPECT_EQ(text.find(jwt), std::string::npos) << text;
  EXPECT_EQ(text.find(jwt.substr(0, jwt.find('.'))), std::string::npos) << "JWT header leaked";
  EXPECT_EQ(text.find(R"("authorization":)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("jwt":"*** hidden ***")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("iam_token":"*** hidden ***")"), std::string::npos) << text;
  EXPECT_NE(text.find("issued q5." + std::string(kIamToken.size() - 3, '*')), std::string::npos)
      << text;
}

TEST_F(IamTokenFakeTest, BuildWiresTheCredentialsIntoTheSdk) {
  EXPECT_TRUE(IamTokenCredentials(std::make_shared<credentials::NoCredentials>())->IsNone());
  EXPECT_FALSE(IamTokenCredentials(credentials::IAMToken("q5.x"))->IsNone());

  // The token exchange is routed like any call; without a route Build fails.
  auto unrouted =
      Sdk::Build(Ctx(), {WithCredentials(IamTokenCredentials(credentials::IAMToken("q5.x"))),
                         WithEndpointsResolver(testing::PlaintextResolver(
                             fake_.address(), {"tarvon.rozuz.compute.v1"}))});
  ASSERT_FALSE(unrouted.ok());
  EXPECT_EQ(unrouted.error().Text(),
            "failed to create authenticator: failed to get auth endpoint: endpoint not found for "
            "method 'tarvon.rozuz.iam.v1.IamTokenService.Create'");

  // Credentials that log get the run's logger.
  auto provider = credentials::MetadataServiceCredentialProvider::Create("127.0.0.1:1", {});
  auto sdk = MakeSdk(provider, Logger(log::Level::kInfo));
  ASSERT_TRUE(sdk);
  provider->Stop();
  EXPECT_NE(out_->Text().find("Token refresh loop stopped"), std::string::npos) << out_->Text();
}

}  // namespace
}  // namespace tq::sdk::middleware
