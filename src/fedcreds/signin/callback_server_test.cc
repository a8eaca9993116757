#include "fedcreds/signin/callback_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "fakes/oauth/fake_oauth.h"
#include "fedcreds/base/test_logger.h"

namespace tq::fedcreds::signin {
namespace {

using fakes::BrowserMode;

// Runs the server through the fake browser, with the URL the sign-in would build.
struct CallbackRun {
  fakes::FakeBrowser browser;
  GetCodeResult result;
  std::string log;
};

CallbackRun Callback(BrowserMode mode, const std::string& base = "https://auth.example") {
  base::TestLogger log;
  auto srv = CallbackServer::Serve(log.logger, base, "good-state");
  EXPECT_TRUE(srv.ok());
  CallbackRun run;
  run.browser.mode = mode;
  std::string url = "https://auth.example/oauth/authorize?state=good-state&redirect_uri=" +
                    std::string("http%3A%2F%2F") + (*srv)->Addr() + "%2Fauth%2Fcallback";
  EXPECT_EQ(run.browser.Open(url), "");
  EXPECT_FALSE((*srv)->WaitServed(base::Context::Background()));
  EXPECT_FALSE((*srv)->Shutdown(base::Context::Background()));
  run.result = (*srv)->Result();
  run.log = log.Text();
  return run;
}

TEST(CallbackServerTest, CallbackResults) {
  struct Case {
    BrowserMode mode;
    std::string code;
    std::string error;
    std::string log_line;
  } cases[] = {
      {BrowserMode::kSignIn, "code-1", "", "token server handler called"},
      {BrowserMode::kWrongState, "", "invalid state from http request",
       "invalid state from http request: /auth/callback?code=code-1&state=other"},
      {BrowserMode::kTwoStates, "", "failed to fetch state from http request",
       "failed to fetch state from http request: /auth/callback?code=code-1&state=good-state&"
       "state=good-state"},
      {BrowserMode::kNoCode, "", "failed to fetch code from http request",
       "failed to fetch code from http request: /auth/callback?state=good-state"},
  };
  for (const auto& c : cases) {
    CallbackRun run = Callback(c.mode);
    EXPECT_EQ(run.result.code, c.code);
    EXPECT_EQ(run.result.err ? run.result.err.Text() : "", c.error);
    EXPECT_NE(run.log.find(c.log_line), std::string::npos) << run.log;
    // The browser goes on to the sign-in site whatever the outcome.
    ASSERT_EQ(run.browser.callback_statuses.size(), 1u);
    EXPECT_EQ(run.browser.callback_statuses[0], 303);
    EXPECT_EQ(run.browser.callback_locations[0], "https://auth.example");
  }
}

TEST(CallbackServerTest, SecondCallbackGetsEmptyAnswer) {
  CallbackRun run = Callback(BrowserMode::kTwice);
  EXPECT_EQ(run.result.code, "code-1");
  ASSERT_EQ(run.browser.callback_statuses.size(), 2u);
  EXPECT_EQ(run.browser.callback_statuses[1], 303);
  EXPECT_NE(run.log.find("token server handler is called twice"), std::string::npos);
  // Without a sign-in site there is no redirect: an empty 200.
  CallbackRun bare = Callback(BrowserMode::kTwice, "");
  EXPECT_EQ(bare.browser.callback_statuses, (std::vector<int>{200, 200}));
  EXPECT_EQ(bare.browser.callback_bodies[1], "");
}

TEST(CallbackServerTest, ListenerFallsBackToIPv6) {
  base::TestLogger log;
  // 198.51.100.1 (TEST-NET-2) is on no interface, so binding it fails like an
  // unavailable IPv4 loopback.
  auto srv = CallbackServer::Serve(log.logger, "", "s", {"198.51.100.1", "::1"});
  if (!srv.ok()) GTEST_SKIP() << "no IPv6 loopback here: " << srv.error();
  EXPECT_EQ((*srv)->Addr().rfind("[::1]:", 0), 0u) << (*srv)->Addr();
  EXPECT_FALSE((*srv)->Shutdown(base::Context::Background()));
}

TEST(CallbackServerTest, NoListenerListsEveryFailure) {
  base::TestLogger log;
  auto srv = CallbackServer::Serve(log.logger, "", "s", {"198.51.100.1", "203.0.113.1"});
  ASSERT_FALSE(srv.ok());
  EXPECT_EQ(srv.error().Text(),
            "2 errors occurred:\n"
            "\t* listen tcp 198.51.100.1:0: bind: cannot assign requested address\n"
            "\t* listen tcp 203.0.113.1:0: bind: cannot assign requested address\n\n");
  EXPECT_TRUE(log.Has("failed to get listener"));
}

TEST(CallbackServerTest, WaitEndsWithContext) {
  base::TestLogger log;
  auto srv = CallbackServer::Serve(log.logger, "", "s");
  ASSERT_TRUE(srv.ok());
  auto [ctx, cancel] = base::Context::Background().WithCancel();
  cancel();
  EXPECT_EQ((*srv)->WaitServed(ctx), base::Context::Canceled());
}

}  // namespace
}  // namespace tq::fedcreds::signin
