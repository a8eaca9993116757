// Tests: a started fake sign-in service whose root the sign-in client trusts.
#pragma once

#include <gtest/gtest.h>

#include "fakes/oauth/fake_oauth.h"
#include "fedcreds/http/http.h"

namespace tq::fedcreds::signin {

class FakeServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start()) << server_.error();
    http::SetExtraRootCaForTesting(server_.ca_pem());
    http::SignInClient().set_transport(http::DefaultTransport());
  }
  void TearDown() override {
    http::SetExtraRootCaForTesting("");
    http::SignInClient().set_transport(http::DefaultTransport());
  }
  std::string BaseUrl() const { return "https://" + server_.endpoint(); }

  fakes::FakeOAuthServer server_;
};

}  // namespace tq::fedcreds::signin
