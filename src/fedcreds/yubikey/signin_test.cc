// A sign-in of a profile whose proof method is the hardware key.
#include <gtest/gtest.h>

#include <thread>

#include "fedcreds/credentials/test_fixture.h"

namespace tq::fedcreds::credentials {
namespace {

// Without a prompt the key cannot be used, and without touch notices the
// user would not know to touch it: the sign-in goes on without proofs.
TEST_F(CredentialsFixture, NonInteractiveYubikeyWithoutTouchNoticesSignsInWithoutProof) {
  Params p = MakeParams();
  p.auth_method = "yubikey";
  p.interactive = false;
  auto creds = NewCredentials(p);
  ASSERT_TRUE(creds.ok()) << creds.error();
  // Without a console the sign-in pauses 3 seconds before the browser opens.
  lib::errors::Result<base::IAMToken> token = base::IAMToken{};
  std::thread run([&] { token = (*creds)->IAMToken(base::Context::Background()); });
  clock_->BlockUntilWaiters(1);
  clock_->Advance(std::chrono::seconds(3));
  run.join();
  ASSERT_TRUE(token.ok()) << token.error() << log_.Text();
  ASSERT_EQ(browser_.opened.size(), 1u);
  EXPECT_EQ(browser_.last_query.find("scope")->second, "openid");
  EXPECT_EQ(browser_.last_query.count("dpop_jkt"), 0u);
  EXPECT_TRUE(server_.Requests("/oauth/token").at(0).Header("DPoP").empty());
  EXPECT_TRUE(
      log_.Has("Cannot use yubikey in non-interactive mode without enabled "
               "notifications; using no dpop auth"));
}

}  // namespace
}  // namespace tq::fedcreds::credentials
