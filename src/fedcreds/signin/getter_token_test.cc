#include "fedcreds/signin/getter_token.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fedcreds/base/test_logger.h"
#include "fedcreds/crypto/machine_key.h"
#include "fedcreds/dpop/fs_authenticator.h"
#include "fedcreds/signin/test_env.h"
#include "lib/clock/fake_clock.h"
#include "lib/fs/test_dir.h"

namespace tq::fedcreds::signin {
namespace {

using fakes::BrowserMode;

class GetterTokenTest : public FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    crypto::Key k;
    k.fill(3);
    crypto::SetMachineKeyForTesting(k);
    browser_.server = &server_;
  }
  void TearDown() override {
    crypto::SetMachineKeyForTesting(std::nullopt);
    FakeServiceTest::TearDown();
  }

  GetterToken Getter() {
    GetterToken g;
    g.url_opener = [this](const std::string& url) -> lib::errors::Error {
      std::string failure = browser_.Open(url);
      return failure.empty() ? lib::errors::Error() : lib::errors::New(failure);
    };
    g.exchange_token = ExchangeToken;
    g.federation_id = "fed-1";
    g.auth_server_url = BaseUrl();
    g.client_id = "tq";
    g.msg = &msg_;
    g.logger = log_.logger;
    g.clock = &clock_;
    return g;
  }

  std::unique_ptr<dpop::Authenticator> FileKey() {
    EXPECT_FALSE(dpop::InitFSAuth(dir_.path()));
    return std::move(*dpop::LoadFS(dir_.path()));
  }

  std::string Query(const std::string& key) {
    auto it = browser_.last_query.find(key);
    return it == browser_.last_query.end() ? "<none>" : it->second;
  }

  fakes::FakeBrowser browser_;
  std::ostringstream msg_;
  base::TestLogger log_;
  lib::clock::FakeClock clock_;
  lib::fs::TestDir dir_;
};

TEST_F(GetterTokenTest, BrowserFlowWithoutProofKey) {
  auto token = Getter().Token(base::Context::Background());
  ASSERT_TRUE(token.ok()) << token.error() << log_.Text();
  EXPECT_EQ(token->iam_token, "iam-token-1");
  EXPECT_EQ(token->expires_at, (base::Timestamp{1700003600, 0}));
  EXPECT_EQ(token->refresh_token, "refresh-token-1");
  ASSERT_EQ(browser_.opened.size(), 1u);
  EXPECT_EQ(
      browser_.opened[0].rfind(BaseUrl() + "/oauth/authorize?client_id=tq&code_challenge=", 0), 0u);
  std::vector<std::string> keys;
  for (const auto& [k, v] : browser_.last_query) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"client_id", "code_challenge", "code_challenge_method",
                                            "redirect_uri", "response_type", "scope", "state",
                                            "tq_federation_hint"}));
  EXPECT_EQ(Query("scope"), "openid");
  EXPECT_EQ(Query("tq_federation_hint"), "fed-1");
  EXPECT_EQ(Query("state").size(), 14u);
  EXPECT_EQ(Query("code_challenge").size(), 43u);
  EXPECT_EQ(Query("redirect_uri").rfind("http://127.0.0.1:", 0), 0u);
  auto exchange = server_.Requests("/oauth/token").at(0);
  EXPECT_EQ(exchange.Param("code_verifier").size(), 43u);
  EXPECT_EQ(exchange.Header("DPoP"), "");
  EXPECT_EQ(msg_.str(), "");
}

TEST_F(GetterTokenTest, HintParameter) {
  struct Case {
    std::string subject, username, userpool, federation;
    std::string key, value;
  } cases[] = {
      {"sub", "user", "pool", "fed", "tq_sub_hint", "sub"},
      {"", "user", "pool", "fed", "login_hint", "user"},
      {"", "", "pool", "fed", "tq_federation_hint", "pool"},
      {"", "", "", "fed", "tq_federation_hint", "fed"},
      {"", "", "", "", "prompt", "select_account"},
  };
  for (const auto& c : cases) {
    GetterToken g = Getter();
    g.subject_id = c.subject;
    g.username = c.username;
    g.userpool_id = c.userpool;
    g.federation_id = c.federation;
    ASSERT_TRUE(g.Token(base::Context::Background()).ok());
    EXPECT_EQ(Query(c.key), c.value) << c.key;
    int hints = 0;
    for (const char* k : {"tq_sub_hint", "login_hint", "tq_federation_hint", "prompt"}) {
      hints += browser_.last_query.count(k);
    }
    EXPECT_EQ(hints, 1);
  }
}

TEST_F(GetterTokenTest, BrowserFlowWithFileKeySendsVerifiedProof) {
  auto auth = FileKey();
  GetterToken g = Getter();
  g.auth = auth.get();
  auto token = g.Token(base::Context::Background());
  ASSERT_TRUE(token.ok()) << token.error();
  EXPECT_EQ(Query("scope"), "openid offline_access");
  EXPECT_EQ(Query("dpop_jkt"), *auth->Attest("tq", BaseUrl()));
  EXPECT_EQ(msg_.str(), "Generating DPOP\n");
  EXPECT_FALSE(server_.Requests("/oauth/token").at(0).Header("DPoP").empty());

  // The refresh carries a new proof; the fake checks it against the key.
  clock_.Advance(std::chrono::hours(2));
  auto fresh = g.RefreshToken(base::Context::Background(), *token);
  ASSERT_TRUE(fresh.ok()) << fresh.error();
  EXPECT_EQ(fresh->iam_token, "iam-token-2");
  EXPECT_TRUE(log_.Has("Successfully refreshed token"));
  // A token with time left is handed back without a request.
  size_t before = server_.Requests().size();
  auto same = g.RefreshToken(base::Context::Background(), *fresh);
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(same->iam_token, "iam-token-2");
  EXPECT_EQ(server_.Requests().size(), before);
}

TEST_F(GetterTokenTest, RefreshNeedsProofKey) {
  auto r = Getter().RefreshToken(base::Context::Background(), base::IAMToken{"t", {}, "rt"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Text(), "cannot use refresh token without DPOP authenticator");
  EXPECT_EQ(Getter().ContextWithDPOP("u").Text(), "dpop auth cannot be nil");
}

TEST_F(GetterTokenTest, FlowFailures) {
  struct Case {
    BrowserMode mode;
    std::string error;
  } cases[] = {
      {BrowserMode::kFail, "no browser here"},
      {BrowserMode::kWrongState, "invalid state from http request"},
      {BrowserMode::kNoCode, "failed to fetch code from http request"},
  };
  for (const auto& c : cases) {
    browser_.mode = c.mode;
    auto r = Getter().Token(base::Context::Background());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().Text(), c.error);
  }
  EXPECT_TRUE(server_.Requests("/oauth/token").empty());
  browser_.mode = BrowserMode::kNever;
  auto [ctx, cancel] = base::Context::Background().WithTimeout(std::chrono::milliseconds(0));
  auto r = Getter().Token(ctx);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Text(), "context deadline exceeded");
  (void)cancel;
}

}  // namespace
}  // namespace tq::fedcreds::signin
