#include "sdk/middleware/iam_token.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lib/clock/fake_clock.h"
#include "lib/errors/sdk_errors.h"
#include "lib/errors/status_error.h"
#include "lib/log/test_writer.h"
#include "lib/log/trace_logs.h"

namespace tq::sdk::middleware {
namespace {

namespace errs = lib::errors;
using credentials::IamToken;
using lib::clock::Time;
using namespace std::chrono_literals;

// An authenticator that hands out numbered tokens, or fails as told.
class FakeAuthenticator final : public credentials::Authenticator {
 public:
  explicit FakeAuthenticator(std::shared_ptr<lib::clock::FakeClock> clock)
      : clock_(std::move(clock)) {}

  errs::Result<IamToken> CreateIAMToken(const Context&) override {
    int n = ++user_calls;
    if (fail) return fail;
    return IamToken{"q5.user-" + std::to_string(n), Expiry()};
  }
  errs::Result<IamToken> CreateIAMTokenForServiceAccount(const Context&,
                                                         std::string_view id) override {
    int n = ++sa_calls;
    return IamToken{"q5." + std::string(id) + "-" + std::to_string(n), Expiry()};
  }

  std::atomic<int> user_calls{0};
  std::atomic<int> sa_calls{0};
  errs::Error fail;
  std::optional<lib::clock::Duration> lifetime = 1h;  // none: no stated expiry

 private:
  Time Expiry() { return lifetime ? clock_->Now().Add(*lifetime) : Time(); }
  std::shared_ptr<lib::clock::FakeClock> clock_;
};

class IamTokenTest : public ::testing::Test {
 protected:
  errs::Result<std::string> Token(const SAGetter& sa = nullptr) {
    return mw_->GetIAMToken(Context::Background(), false, sa);
  }

  // Runs `method` through the middleware; returns the metadata that reached
  // the next step, or the error when the call stopped.
  errs::Result<Metadata> Run(const std::string& method, Context ctx = Context::Background()) {
    Call call;
    call.ctx = &ctx;
    call.method = method;
    call.metadata = ctx.OutgoingMetadata();
    Metadata sent;
    bool reached = false;
    errs::Error err = mw_->Unary(call, [&](Call& c) {
      reached = true;
      sent = c.metadata;
      return errs::Error();
    });
    if (err) {
      EXPECT_FALSE(reached) << "a call without a token must not be sent";
      return err;
    }
    return sent;
  }

  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  std::shared_ptr<FakeAuthenticator> auth_ = std::make_shared<FakeAuthenticator>(clock_);
  std::shared_ptr<IamTokenMiddleware> mw_ = IamTokenMiddleware::New(auth_, {WithClock(clock_)});
};

TEST_F(IamTokenTest, ReusesTheTokenUntilTheInstantOfItsExpiry) {
  EXPECT_EQ(*Token(), "q5.user-1");
  clock_->Advance(1h - 1ns);  // one nanosecond left: still valid
  EXPECT_EQ(*Token(), "q5.user-1");
  EXPECT_EQ(auth_->user_calls, 1);
  clock_->Advance(1ns);  // expiry equals now: stale
  EXPECT_EQ(*Token(), "q5.user-2");
  EXPECT_EQ(auth_->user_calls, 2);
}

TEST_F(IamTokenTest, TokensWithoutExpiryAreAskedForOnEveryCall) {
  auth_->lifetime.reset();
  EXPECT_EQ(*Token(), "q5.user-1");
  EXPECT_EQ(*Token(), "q5.user-2");
}

// A token without a stated expiry has no "expiresAt" or "expiredAt" in the trace log (its zero
// time names no instant); a token with one has.
TEST_F(IamTokenTest, TraceLogShowsOnlyStatedExpiries) {
  auto trace = std::make_shared<lib::log::StringWriter>();
  lib::log::LoggerParams params;
  params.clock = clock_.get();
  params.trace_log_time_layout = "2006-01-02";
  mw_ = IamTokenMiddleware::New(
      auth_, {WithClock(clock_), WithLogger(lib::log::CreateLogger(params, trace))});

  auth_->lifetime.reset();
  ASSERT_TRUE(Token().ok());
  ASSERT_TRUE(Token().ok());
  const std::string without = trace->Text();
  EXPECT_NE(without.find("\tIAM Token expired, updating token\n"), std::string::npos) << without;
  EXPECT_NE(without.find("\tSuccessfully updated token state\t{\"newVersion\": 2}\n"),
            std::string::npos)
      << without;
  EXPECT_EQ(without.find("expiresAt"), std::string::npos) << without;
  EXPECT_EQ(without.find("expiredAt"), std::string::npos) << without;
  EXPECT_EQ(without.find("1677"), std::string::npos) << without;

  auth_->lifetime = 1h;
  ASSERT_TRUE(Token().ok());
  ASSERT_TRUE(Token().ok());
  const std::string with = trace->Text().substr(without.size());
  // (The date depends on the local zone: the fake clock starts late on 2023-11-14 UTC.)
  EXPECT_NE(with.find("\tSuccessfully updated token state\t{\"expiresAt\": \"2023-11-1"),
            std::string::npos)
      << with;
  EXPECT_NE(with.find("\tUsing cached IAM Token\t{\"expiresIn\": 3600000000000, "
                      "\"expiresAt\": \"2023-11-1"),
            std::string::npos)
      << with;
}

TEST_F(IamTokenTest, CachesOneTokenPerSubject) {
  SAGetter sa1 = [](const Context&) -> errs::Result<std::string> { return std::string("sa1"); };
  SAGetter sa2 = [](const Context&) -> errs::Result<std::string> { return std::string("sa2"); };
  EXPECT_EQ(*Token(), "q5.user-1");
  EXPECT_EQ(*Token(sa1), "q5.sa1-1");
  EXPECT_EQ(*Token(sa2), "q5.sa2-2");
  EXPECT_EQ(*Token(sa1), "q5.sa1-1");
  EXPECT_EQ(*Token(), "q5.user-1");
  // Delegation off: the caller's token whatever the getter says.
  EXPECT_EQ(*mw_->GetIAMToken(Context::Background(), true, sa1), "q5.user-1");
  EXPECT_EQ(auth_->user_calls, 1);
  EXPECT_EQ(auth_->sa_calls, 2);

  SAGetter broken = [](const Context&) -> errs::Result<std::string> { return errs::New("boom"); };
  auto failed = Token(broken);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().Text(), "error getting SA for delegation: boom");
  EXPECT_EQ(errs::CodeOf(failed.error()), errs::StatusCode::kUnknown);  // not re-coded
}

TEST_F(IamTokenTest, ConcurrentCallersCauseOneTokenCreation) {
  std::vector<std::thread> threads;
  std::vector<std::string> tokens(10);
  for (int i = 0; i < 10; ++i) {
    threads.emplace_back([this, i, &tokens] {
      auto token = Token();
      tokens[i] = token.ok() ? *token : token.error().Text();
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(auth_->user_calls, 1);
  for (const auto& t : tokens) EXPECT_EQ(t, "q5.user-1");
}

TEST_F(IamTokenTest, FailuresBecomeUnauthenticatedUnlessTheyAreAlready) {
  const struct {
    std::string name;
    errs::Error fail;
    std::string text;
  } cases[] = {
      {"permission denied is re-coded",
       errs::Make<errs::AuthError>(
           errs::NewStatusError(errs::StatusCode::kPermissionDenied, "denied")),
       "rpc error: code = Unauthenticated desc = iam Token create failed: authentication error: "
       "rpc error: code = PermissionDenied desc = denied"},
      {"plain errors are re-coded", errs::Make<errs::AuthError>(errs::New("no key")),
       "rpc error: code = Unauthenticated desc = iam Token create failed: authentication error: "
       "no key"},
      {"unauthenticated passes wrapped",
       errs::Make<errs::AuthError>(
           errs::NewStatusError(errs::StatusCode::kUnauthenticated, "bad token")),
       "iam Token create failed: authentication error: rpc error: code = Unauthenticated desc = "
       "bad token"},
  };
  for (const auto& c : cases) {
    auth_->fail = c.fail;
    auto result = Run("/tarvon.rozuz.compute.v1.InstanceService/Get");
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().Text(), c.text) << c.name;
    EXPECT_EQ(errs::CodeOf(result.error()), errs::StatusCode::kUnauthenticated) << c.name;
  }
  // A failed update leaves nothing behind: the next call tries again.
  auth_->fail = {};
  auto ok = Run("/tarvon.rozuz.compute.v1.InstanceService/Get");
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(FirstValue(*ok, "authorization"), "Bearer q5.user-4");
}

TEST_F(IamTokenTest, SetsExactlyOneAuthorizationExceptOnTokenFreeMethods) {
  const struct {
    std::string method;
    bool authorized;
  } cases[] = {
      {"/tarvon.rozuz.iam.v1.IamTokenService/Create", false},
      {"/tarvon.rozuz.endpoint.ApiEndpointService/List", false},
      {"/other.iam.v1.IamTokenService/Create", false},  // the suffix alone counts
      {"/tarvon.rozuz.iam.v1.IamTokenService/CreateForServiceAccount", true},
      {"/tarvon.rozuz.compute.v1.InstanceService/Get", true},
  };
  for (const auto& c : cases) {
    Context ctx = Context::Background()
                      .WithMetadata("authorization", "Bearer old")
                      .WithMetadata("x-other", "kept");
    auto sent = Run(c.method, ctx);
    ASSERT_TRUE(sent.ok()) << c.method;
    EXPECT_EQ(sent->count("authorization"), 1u) << c.method;
    EXPECT_EQ(FirstValue(*sent, "authorization"), c.authorized ? "Bearer q5.user-1" : "Bearer old")
        << c.method;
    EXPECT_EQ(FirstValue(*sent, "x-other"), "kept");
  }
  EXPECT_EQ(auth_->user_calls, 1);

  // The authorizer form used by the SDK behaves the same.
  Metadata md;
  ASSERT_FALSE(mw_->AsAuthorizer()(Context::Background(), "/a.B/C", &md));
  EXPECT_EQ(FirstValue(md, "authorization"), "Bearer q5.user-1");
}

}  // namespace
}  // namespace tq::sdk::middleware
