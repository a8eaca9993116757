#include <gtest/gtest.h>

#include <thread>

#include "fedcreds/credentials/test_fixture.h"
#include "fedcreds/dpop/fs_authenticator.h"
#include "fedcreds/signin/preflight.h"
#include "lib/errors/status_error.h"

namespace tq::fedcreds::credentials {
namespace {

using NewTokenTest = CredentialsFixture;

TEST_F(NewTokenTest, WithoutProofKeyTheRefreshTokenIsKept) {
  WriteStore("fed-1", server_.endpoint(), base::IAMToken{"old", In(10), "rt-old"});
  server_.options().issue_refresh_token = false;
  auto creds = NewCredentials(MakeParams());
  ASSERT_TRUE(creds.ok());
  auto token = (*creds)->IAMToken(base::Context::Background());
  ASSERT_TRUE(token.ok()) << token.error();
  EXPECT_EQ(token->iam_token, "iam-token-1");
  EXPECT_EQ(token->refresh_token, "rt-old");
  for (const auto& r : server_.Requests("/oauth/token")) {
    EXPECT_EQ(r.Param("grant_type"), "authorization_code");
  }
  EXPECT_TRUE(log_.Has("DPOP was not used, preserving current refresh token"));
  EXPECT_TRUE(log_.Has("No refresh token was returned, saving previously preserved refresh token"));
}

class ProofKeyTest : public CredentialsFixture {
 protected:
  void SetUp() override {
    CredentialsFixture::SetUp();
    ASSERT_FALSE(dpop::InitFSAuth(dir_.path()));
  }
  Params ProofParams() {
    Params p = MakeParams();
    p.auth_method = "file-system";
    return p;
  }
};

TEST_F(ProofKeyTest, RefreshWithProofAvoidsTheBrowser) {
  auto first = NewCredentials(ProofParams());
  ASSERT_TRUE(first.ok());
  auto token = (*first)->IAMToken(base::Context::Background());
  ASSERT_TRUE(token.ok()) << token.error();
  EXPECT_EQ(browser_.last_query.find("scope")->second, "openid offline_access");
  clock_->Advance(std::chrono::hours(1));  // expired now
  auto later = NewCredentials(ProofParams());
  ASSERT_TRUE(later.ok());
  auto fresh = (*later)->IAMToken(base::Context::Background());
  ASSERT_TRUE(fresh.ok()) << fresh.error() << log_.Text();
  EXPECT_EQ(fresh->iam_token, "iam-token-2");
  EXPECT_EQ(browser_.opened.size(), 1u);
  auto refresh = server_.Requests("/oauth/token").back();
  EXPECT_EQ(refresh.Param("grant_type"), "refresh_token");
  EXPECT_FALSE(refresh.Header("DPoP").empty());
  EXPECT_EQ(refresh.Header("User-Agent"), "tq/1.2.3");
}

TEST_F(ProofKeyTest, FailedRefreshFallsBackToBrowserWithNewerProof) {
  auto first = NewCredentials(ProofParams());
  ASSERT_TRUE((*first)->IAMToken(base::Context::Background()).ok());
  clock_->Advance(std::chrono::hours(1));
  server_.options().refresh_status = 400;
  server_.options().issue_refresh_token = false;
  auto later = NewCredentials(ProofParams());
  auto fresh = (*later)->IAMToken(base::Context::Background());
  ASSERT_TRUE(fresh.ok()) << fresh.error();
  EXPECT_EQ(browser_.opened.size(), 2u);
  EXPECT_TRUE(log_.Has("Trying to get iam token by refresh token..."));
  // With a proof key the old refresh token is dropped, not kept.
  EXPECT_EQ(fresh->refresh_token, "");
  auto reqs = server_.Requests("/oauth/token");
  std::string refresh_proof = reqs[reqs.size() - 3].Header("DPoP");  // Basic, then form retry
  std::string exchange_proof = reqs.back().Header("DPoP");
  EXPECT_EQ(reqs.back().Param("grant_type"), "authorization_code");
  EXPECT_NE(refresh_proof, exchange_proof);
}

TEST_F(ProofKeyTest, BrokenKeyFromInitCacheIsExplained) {
  lib::fs::RealFileSystem fs;
  ASSERT_FALSE(fs.Remove(dir_ / ".public"));
  ASSERT_FALSE(fs.WriteFile(dir_ / ".authmethod", "file-system\n", 0600));
  auto creds = NewCredentials(MakeParams());
  auto token = (*creds)->IAMToken(base::Context::Background());
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error().Text().rfind("read pub key: ", 0), 0u);
  EXPECT_EQ(err_.str(), "DPOP method 'file-system' was revealed from '" + dir_.path() +
                            "/.authmethod' init cache.\nRerun init or specify the correct method "
                            "in config\n");
}

TEST_F(NewTokenTest, Preflight) {
  struct Case {
    int status;
    bool stops;
  } cases[] = {{404, true}, {302, false}, {500, false}};
  for (const auto& c : cases) {
    server_.options().preflight_status = c.status;
    auto creds = NewCredentials(MakeParams());
    auto token = (*creds)->IAMToken(base::Context::Background());
    EXPECT_EQ(!token.ok(), c.stops) << c.status;
    if (c.stops) {
      EXPECT_EQ(token.error().Text(),
                "Federation 'fed-1' not found at federation endpoint '" + server_.endpoint() +
                    "': the sign-in page responds with HTTP 404.\nCheck the 'federation-id' and "
                    "'federation-endpoint' properties of the current profile.");
    }
  }
  // The endpoint is named without scheme and trailing slashes.
  EXPECT_EQ(signin::FederationNotFoundError("f", "https://h.example//").Text().substr(0, 59),
            "Federation 'f' not found at federation endpoint 'h.example'");
}

TEST_F(NewTokenTest, Banners) {
  struct Case {
    std::string subject, username, federation, userpool;
    std::string banner;
  } cases[] = {
      {"sub", "user", "fed", "", "via subject-id 'sub'"},
      {"", "user", "fed", "", "via username 'user'"},
      {"", "", "", "pool", "via userpool-id 'pool'"},
      {"", "", "", "",
       "\nYou are going to be authenticated in Tarvon Rozuz.\nAfter your successful "
       "authentication, you will be redirected to cloud console.\n\n"},
  };
  for (const auto& c : cases) {
    err_.str("");
    fs_->Remove(StorePath());  // each case signs in afresh
    Params p = MakeParams();
    p.subject_id = c.subject;
    p.username = c.username;
    p.federation_id = c.federation;
    p.userpool_id = c.userpool;
    auto creds = NewCredentials(p);
    ASSERT_TRUE((*creds)->IAMToken(base::Context::Background()).ok());
    EXPECT_NE(err_.str().find(c.banner), std::string::npos) << err_.str();
  }
}

TEST_F(NewTokenTest, BrowserFailureIsInternalStatus) {
  browser_.mode = fakes::BrowserMode::kFail;
  auto creds = NewCredentials(MakeParams());
  auto token = (*creds)->IAMToken(base::Context::Background());
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error().Text(),
            "failed to get token: rpc error: code = Internal desc = no browser here");
  EXPECT_EQ(lib::errors::CodeOf(token.error()), lib::errors::StatusCode::kInternal);
  EXPECT_TRUE(log_.Has("failed to open browser"));
}

TEST_F(NewTokenTest, EndOfInputAtPrompt) {
  for (std::string input : {"", "no newline"}) {
    in_.clear();
    in_.str(input);
    auto creds = NewCredentials(MakeParams());
    auto token = (*creds)->IAMToken(base::Context::Background());
    ASSERT_FALSE(token.ok());
    EXPECT_EQ(token.error().Text(), "error while waiting for user input: EOF");
    EXPECT_TRUE(log_.Has("error while waiting for user input"));
  }
  EXPECT_TRUE(browser_.opened.empty());
}

TEST_F(NewTokenTest, NonInteractivePausesThenSignsIn) {
  Params p = MakeParams();
  p.interactive = false;
  auto creds = NewCredentials(p);
  std::thread user([this] {
    clock_->BlockUntilWaiters(1);
    EXPECT_TRUE(browser_.opened.empty());
    clock_->Advance(std::chrono::seconds(3));
  });
  auto token = (*creds)->IAMToken(base::Context::Background());
  user.join();
  ASSERT_TRUE(token.ok()) << token.error();
  EXPECT_EQ(err_.str().find("Press 'enter'"), std::string::npos);
  EXPECT_EQ(browser_.opened.size(), 1u);
}

TEST_F(NewTokenTest, CancelDuringPause) {
  Params p = MakeParams();
  p.interactive = false;
  auto creds = NewCredentials(p);
  auto [ctx, cancel] = base::Context::Background().WithCancel();
  std::thread user([this, cancel = cancel] {
    clock_->BlockUntilWaiters(1);
    cancel();
  });
  auto token = (*creds)->IAMToken(ctx);
  user.join();
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error(), base::Context::Canceled());
  EXPECT_TRUE(browser_.opened.empty());
}

TEST_F(NewTokenTest, ConsoleHostIsCorrected) {
  Params p = MakeParams();
  p.federation_endpoint = "console.rozuz.tarvon.cloud";
  p.open_in_browser = [](const std::string& url) -> lib::errors::Error {
    EXPECT_EQ(url.rfind("https://auth.rozuz.tarvon.cloud/oauth/authorize?", 0), 0u) << url;
    return lib::errors::New("stop here");
  };
  p.subject_id = "sub";  // no preflight to the real host
  auto creds = NewCredentials(p);
  auto token = (*creds)->IAMToken(base::Context::Background());
  ASSERT_FALSE(token.ok());
  std::string text = err_.str();
  std::string line =
      "Please correct the FederationEndpoint in the config.yaml. The correct option: "
      "auth.rozuz.tarvon.cloud\n";
  EXPECT_EQ(text.rfind(line, 0), 0u) << text;
  EXPECT_EQ(text.find(line, 1), std::string::npos);
}

}  // namespace
}  // namespace tq::fedcreds::credentials
