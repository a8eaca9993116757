// Tests: a configuration folder, a fake clock, the fake sign-in service and
// a fake browser, and the parameters that tie them together.
#pragma once

#include <gtest/gtest.h>

#include <sstream>

#include "fakes/oauth/fake_oauth.h"
#include "fedcreds/base/test_logger.h"
#include "fedcreds/credentials/credentials.h"
#include "fedcreds/crypto/machine_key.h"
#include "fedcreds/http/http.h"
#include "lib/clock/fake_clock.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::fedcreds::credentials {

class CredentialsFixture : public testing::Test {
 protected:
  void SetUp() override {
    crypto::Key k;
    k.fill(9);
    crypto::SetMachineKeyForTesting(k);
    ASSERT_TRUE(server_.Start()) << server_.error();
    http::SetExtraRootCaForTesting(server_.ca_pem());
    browser_.server = &server_;
  }
  void TearDown() override {
    http::SetExtraRootCaForTesting("");
    http::SignInClient().set_transport(http::DefaultTransport());
    crypto::SetMachineKeyForTesting(std::nullopt);
  }

  std::string StorePath() const { return dir_ / "credentials/default"; }

  Params MakeParams() {
    Params p;
    p.logger = log_.logger;
    p.federation_id = "fed-1";
    p.federation_endpoint = server_.endpoint();
    p.token_store_path = StorePath();
    p.config_dir = dir_.path();
    p.interactive = true;
    p.app_name = "tq";
    p.app_version = "1.2.3";
    p.stdin_stream = &in_;
    p.stderr_stream = &err_;
    p.fs = fs_;
    p.clock = clock_;
    p.client_id = "tq";
    p.open_in_browser = [this](const std::string& url) -> lib::errors::Error {
      std::string failure = browser_.Open(url);
      return failure.empty() ? lib::errors::Error() : lib::errors::New(failure);
    };
    return p;
  }

  // Writes a store as an earlier run would have.
  void WriteStore(const std::string& federation_id, const std::string& endpoint,
                  base::IAMToken token) {
    ASSERT_FALSE(fs_->MkdirAll(dir_ / "credentials", 0700));
    store::CredentialsData d{store::FederationCredentials{federation_id, "", endpoint, token}};
    ASSERT_FALSE(store::StoreCredentials(*fs_, StorePath(), d));
  }
  base::Timestamp In(int seconds) const { return base::Timestamp{1700000000 + seconds, 0}; }

  lib::fs::TestDir dir_;
  std::shared_ptr<lib::fs::FileSystem> fs_ = std::make_shared<lib::fs::RealFileSystem>();
  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  base::TestLogger log_;
  std::istringstream in_{"\n\n\n\n"};
  std::ostringstream err_;
  fakes::FakeOAuthServer server_;
  fakes::FakeBrowser browser_;
};

}  // namespace tq::fedcreds::credentials
