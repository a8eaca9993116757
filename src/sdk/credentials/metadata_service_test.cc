#include "sdk/credentials/metadata_service.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <future>

#include "fakes/metadata/fake_metadata.h"
#include "lib/clock/fake_clock.h"

namespace tq::sdk::credentials {
namespace {

using fakes::FakeMetadataServer;
using fakes::MetadataReply;
using ::testing::HasSubstr;
using namespace std::chrono_literals;
using lib::clock::Duration;

// Records messages; lets a test wait until the background task logged one.
class RecordingLogger final : public Logger {
 public:
  bool Enabled(LogLevel) const override { return true; }
  void Log(LogLevel, std::string_view message, std::vector<LogField> fields) override {
    std::lock_guard<std::mutex> lock(mu_);
    messages_.emplace_back(message);
    for (auto& f : fields) values_.push_back(f.value);
    cv_.notify_all();
  }
  int Count(const std::string& message) {
    std::lock_guard<std::mutex> lock(mu_);
    return static_cast<int>(std::count(messages_.begin(), messages_.end(), message));
  }
  void WaitFor(const std::string& message, int count) {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock,
             [&] { return std::count(messages_.begin(), messages_.end(), message) >= count; });
  }
  std::vector<std::string> values() {
    std::lock_guard<std::mutex> lock(mu_);
    return values_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> messages_;
  std::vector<std::string> values_;
};

// A guard against a hung test, not a timing check.
Context Ctx() { return Context::Background().WithTimeout(60s).first; }

// An address where nothing listens: a port that was free a moment ago.
std::string ClosedAddress() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

class MetadataServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }

  std::shared_ptr<MetadataServiceCredentialProvider> Provider(HttpClientSettings http = {}) {
    return MetadataServiceCredentialProvider::Create(
        server_.address(), {.clock = clock_, .http = http, .logger = logger_});
  }
  Time Now() { return clock_->Now(); }

  FakeMetadataServer server_;
  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  std::shared_ptr<RecordingLogger> logger_ = std::make_shared<RecordingLogger>();
};

TEST_F(MetadataServiceTest, ReportedExpiryIsCappedAtOneMinute) {
  const struct {
    long long expires_in;
    Duration reported;
  } cases[] = {{43200, 60s}, {61, 60s}, {60, 0s}, {30, 0s}};
  for (const auto& c : cases) {
    server_.Script({MetadataReply::Token("q5.tok", c.expires_in)});
    auto provider = Provider();
    Result<CredentialsToken> token = provider->IAMToken(Ctx());
    ASSERT_TRUE(token.ok()) << token.error();
    EXPECT_EQ(token->token, "q5.tok");
    EXPECT_EQ(token->expires_at.Sub(Now()), c.reported) << c.expires_in;
  }
  EXPECT_EQ(server_.requests_without_flavor(), 0);
}

TEST_F(MetadataServiceTest, CachedTokenServesUntilFiveSecondsBeforeExpiry) {
  // Seconds after the fetch of a 100-second token, and whether a call then
  // fetches again. A token whose expiry has passed is never handed out.
  const struct {
    Duration after;
    bool fetches;
  } cases[] = {{0s, false}, {94s, false}, {95s, true}, {97s, true}, {103s, true}};
  for (const auto& c : cases) {
    server_.Script({MetadataReply::Token("q5.tok", 100)});
    auto provider = Provider();
    ASSERT_TRUE(provider->IAMToken(Ctx()).ok());
    const int before = server_.requests();
    clock_->Advance(c.after);
    ASSERT_TRUE(provider->IAMToken(Ctx()).ok());
    EXPECT_EQ(server_.requests() - before, c.fetches ? 1 : 0) << c.after.count();
  }
}

TEST_F(MetadataServiceTest, FailuresKeepTheirTexts) {
  const std::string url_prefix =
      "failed to get compute instance service account token from instance metadata service: "
      "GET http://" +
      server_.address() + FakeMetadataServer::kTokenPath + ": ";
  const struct {
    std::string name;
    MetadataReply reply;
    int requests;
    std::string error;  // after the URL prefix
  } cases[] = {
      {"404 is not retried", MetadataReply::Status(404), 1,
       "404 Not Found.\nIs this compute instance running using Service Account? That is, "
       "Instance.service_account_id should not be empty."},
      {"500 is retried five times", MetadataReply::Status(500, "oops"), 6,
       "compute instance metadata service call failed.\nAre you inside compute instance?\n"
       "Details: GET http://" +
           server_.address() + FakeMetadataServer::kTokenPath + " giving up after 6 attempt(s)"},
      {"501 is not retried", MetadataReply::Status(501), 1, "501 Not Implemented"},
      {"403 is not retried", MetadataReply::Status(403, "denied"), 1, "403 Forbidden"},
      {"bad body", MetadataReply::Status(200, "not json"), 1, "body unmarshal failed: "},
  };
  for (const auto& c : cases) {
    const int before = server_.requests();
    server_.Script({c.reply});
    Result<CredentialsToken> token = Provider()->IAMToken(Ctx());
    ASSERT_FALSE(token.ok()) << c.name;
    EXPECT_EQ(token.error().Text().rfind(url_prefix + c.error, 0), 0u) << c.name << "\n"
                                                                       << token.error();
    EXPECT_EQ(server_.requests() - before, c.requests) << c.name;
  }
}

TEST_F(MetadataServiceTest, FailedRefreshKeepsTheOldToken) {
  server_.Script({MetadataReply::Token("q5.old", 100), MetadataReply::Status(500)});
  auto provider = Provider();
  ASSERT_TRUE(provider->IAMToken(Ctx()).ok());
  clock_->Advance(96s);
  EXPECT_FALSE(provider->IAMToken(Ctx()).ok());
  server_.Script({MetadataReply::Token("q5.new", 100)});
  Result<CredentialsToken> token = provider->IAMToken(Ctx());
  ASSERT_TRUE(token.ok());
  EXPECT_EQ(token->token, "q5.new");
}

TEST_F(MetadataServiceTest, WaitsOutRetryAfter) {
  MetadataReply busy = MetadataReply::Status(429);
  busy.headers.emplace_back("Retry-After", "7");
  server_.Script({busy, MetadataReply::Token("q5.tok", 3600)});
  auto provider = Provider();
  auto result = std::async(std::launch::async, [&] { return provider->IAMToken(Ctx()); });
  // The ticker and the retry timer.
  clock_->BlockUntilWaiters(2);
  EXPECT_EQ(server_.requests(), 1);
  clock_->Advance(7s);
  Result<CredentialsToken> token = result.get();
  ASSERT_TRUE(token.ok()) << token.error();
  EXPECT_EQ(server_.requests(), 2);
}

TEST_F(MetadataServiceTest, RetryAfterWaitEndsWithTheContext) {
  MetadataReply busy = MetadataReply::Status(503);
  busy.headers.emplace_back("Retry-After", "30");
  server_.Script({busy});
  auto provider = Provider();
  auto [ctx, cancel] = Ctx().WithCancel();
  auto result = std::async(std::launch::async, [&, ctx = ctx] { return provider->IAMToken(ctx); });
  clock_->BlockUntilWaiters(2);
  cancel();
  Result<CredentialsToken> token = result.get();
  ASSERT_FALSE(token.ok());
  EXPECT_THAT(token.error().Text(), HasSubstr("context canceled"));
  EXPECT_EQ(server_.requests(), 1);
}

TEST_F(MetadataServiceTest, SlowResponseHeadIsATransportFailure) {
  MetadataReply slow = MetadataReply::Token("q5.tok", 3600);
  slow.delay = 2500ms;  // curl looks at the clock about once a second
  server_.Script({slow});
  auto provider = Provider({.response_header_timeout = 100ms, .retry_max = 0});
  Result<CredentialsToken> token = provider->IAMToken(Ctx());
  ASSERT_FALSE(token.ok());
  EXPECT_THAT(token.error().Text(), HasSubstr("timeout awaiting response headers"));
}

TEST_F(MetadataServiceTest, AvailableFetchesOnceForLaterCalls) {
  auto provider = Provider();
  EXPECT_TRUE(provider->Available(Ctx()));
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_TRUE(provider->IAMToken(Ctx()).ok());
  EXPECT_TRUE(provider->Available(Ctx()));
  EXPECT_EQ(server_.requests(), 1);
}

TEST_F(MetadataServiceTest, AvailableIsFalseWithoutAListener) {
  auto provider = MetadataServiceCredentialProvider::Create(ClosedAddress(), {.clock = clock_});
  EXPECT_FALSE(provider->Available(Ctx()));
  EXPECT_FALSE(provider->Available(Ctx()));
}

TEST_F(MetadataServiceTest, AvailableIsFalseWhenTheServiceFails) {
  server_.Script({MetadataReply::Status(404)});
  EXPECT_FALSE(Provider()->Available(Ctx()));
}

TEST_F(MetadataServiceTest, BackgroundTaskRefreshesBeforeExpiry) {
  auto provider = Provider();
  ASSERT_TRUE(provider->IAMToken(Ctx()).ok());  // an hour-long token at 0 s
  ASSERT_EQ(server_.requests(), 1);
  // 50 s: fetched less than a minute ago and valid, so the tick skips.
  clock_->Advance(50s);
  logger_->WaitFor("Token is still valid, skipping refresh", 1);
  EXPECT_EQ(server_.requests(), 1);
  // 100 s: the tick fetches, long before the token expires.
  clock_->Advance(50s);
  logger_->WaitFor("Token refreshed successfully", 2);
  EXPECT_EQ(server_.requests(), 2);
  // Callers are answered from memory.
  ASSERT_TRUE(provider->IAMToken(Ctx()).ok());
  EXPECT_EQ(server_.requests(), 2);
  // Stopping joins the task; later ticks do nothing.
  provider->Stop();
  EXPECT_EQ(logger_->Count("Token refresh loop stopped"), 1);
  clock_->Advance(200s);
  EXPECT_EQ(server_.requests(), 2);
}

TEST_F(MetadataServiceTest, FailedBackgroundRefreshIsOnlyLogged) {
  server_.Script({MetadataReply::Status(404)});
  auto provider = Provider();
  clock_->Advance(50s);
  logger_->WaitFor("Failed to refresh token", 1);
  server_.Script({MetadataReply::Token("q5.tok", 3600)});
  EXPECT_TRUE(provider->IAMToken(Ctx()).ok());
}

TEST_F(MetadataServiceTest, NoLogLineCarriesTheToken) {
  server_.Script({MetadataReply::Token("q5.secret-token-value", 3600)});
  auto provider = Provider();
  ASSERT_TRUE(provider->IAMToken(Ctx()).ok());
  for (const std::string& value : logger_->values()) {
    EXPECT_THAT(value, ::testing::Not(HasSubstr("secret-token-value")));
  }
}

TEST(MetadataAddressTest, FromTheEnvironmentOrLinkLocal) {
  unsetenv("TQ_METADATA_ADDR");
  EXPECT_EQ(GetMetadataServiceAddr(), "169.254.169.254:80");
  EXPECT_EQ(MetadataService()->TokenURL(),
            "http://169.254.169.254:80/computeMetadata/v1/instance/service-accounts/default/token");
  setenv("TQ_METADATA_ADDR", "10.0.0.1:8080", 1);
  EXPECT_EQ(GetMetadataServiceAddr(), "10.0.0.1:8080");
  EXPECT_EQ(MetadataService()->Addr(), "10.0.0.1:8080");
  setenv("TQ_METADATA_ADDR", "", 1);
  EXPECT_EQ(GetMetadataServiceAddr(), "169.254.169.254:80");
  unsetenv("TQ_METADATA_ADDR");
  // Their refresh tasks would reach out after 50 s; end them now.
  ShutdownMetadataServiceProviders();
}

TEST(MetadataRegistryTest, OneProviderPerAddress) {
  auto a = NewMetadataServiceCredentialProvider("127.0.0.1:1");
  EXPECT_EQ(NewMetadataServiceCredentialProvider("127.0.0.1:1"), a);
  EXPECT_NE(NewMetadataServiceCredentialProvider("127.0.0.1:2"), a);
  EXPECT_EQ(UnderlayMetadataService()->Addr(), "localhost:6770");
  // Shutdown joins every refresh task and may be repeated.
  ShutdownMetadataServiceProviders();
  ShutdownMetadataServiceProviders();
}

TEST(RetryAfterTest, SecondsOrHttpDate) {
  const auto now = std::chrono::system_clock::from_time_t(1'700'000'000);
  std::chrono::nanoseconds delay;
  ASSERT_TRUE(ParseRetryAfter("7", now, &delay));
  EXPECT_EQ(delay, 7s);
  ASSERT_TRUE(ParseRetryAfter("Tue, 14 Nov 2023 22:13:30 GMT", now, &delay));
  EXPECT_EQ(delay, 10s);
  ASSERT_TRUE(ParseRetryAfter("Tue, 14 Nov 2023 22:13:00 GMT", now, &delay));
  EXPECT_EQ(delay, 0s);
  EXPECT_FALSE(ParseRetryAfter("-1", now, &delay));
  EXPECT_FALSE(ParseRetryAfter("", now, &delay));
  EXPECT_FALSE(ParseRetryAfter("soon", now, &delay));
}

}  // namespace
}  // namespace tq::sdk::credentials
