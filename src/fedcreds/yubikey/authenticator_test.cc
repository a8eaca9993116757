#include "fedcreds/yubikey/authenticator.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "fedcreds/base/test_logger.h"
#include "fedcreds/dpop/methods.h"
#include "fedcreds/dpop/proof.h"
#include "fedcreds/signin/getter_token.h"
#include "fedcreds/signin/test_env.h"
#include "fedcreds/yubikey/pin_cache.h"
#include "fedcreds/yubikey/test_env.h"
#include "lib/fs/atomic_write.h"
#include "lib/fs/real_file_system.h"

namespace tq::fedcreds::yubikey {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class AuthenticatorTest : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    ASSERT_TRUE(server_.Start()) << server_.error();
    http::SetExtraRootCaForTesting(server_.ca_pem());
    http::SignInClient().set_transport(http::DefaultTransport());
  }
  void TearDown() override {
    http::SetExtraRootCaForTesting("");
    http::SignInClient().set_transport(http::DefaultTransport());
    CardTest::TearDown();
  }

  std::string ConfigDir() const { return dir_ / "config"; }
  std::string StoreDir() const { return dir_ / "store"; }

  // Prepares the card for proofs as the set-up would, starting from the
  // factory state: the user is made to replace PIN, PUK and management key.
  void InitCard() {
    PrepareCard(ConfigDir());
    EXPECT_EQ(*ReadCachedPIN(ConfigDir() + "/.pin"), "12345678");
    EXPECT_EQ(card_->keys.count(0x82), 1u);
    EXPECT_EQ(card_->keys[0x82].touch_policy, 2);
    EXPECT_EQ(card_->keys[0x82].pin_policy, 2);
  }

  Result<std::unique_ptr<dpop::Authenticator>> Load(bool interactive) {
    return LoadYubikey(ConfigDir(), StoreDir(), interactive, "tq", log_.logger, Options());
  }

  void Write(const std::string& path, const std::string& data, mode_t mode) {
    lib::fs::RealFileSystem fs;
    ASSERT_FALSE(lib::fs::WriteFileAtomic(fs, path, data, mode));
  }

  void MakeDirs() {
    ASSERT_EQ(mkdir(ConfigDir().c_str(), 0700), 0);
    ASSERT_EQ(mkdir(StoreDir().c_str(), 0700), 0);
  }

  fakes::FakeOAuthServer server_;
  base::TestLogger log_;
};

TEST_F(AuthenticatorTest, InitOnFactoryKeyDemandsNewCodesFirst) {
  MakeDirs();
  InitCard();
  EXPECT_EQ(card_->pin, "12345678");
  EXPECT_EQ(card_->puk, "87654321");
  // The slot's certificate is the attestation of its key.
  auto cert = card_->objects.find(0x5FC10D);
  ASSERT_NE(cert, card_->objects.end());
}

TEST_F(AuthenticatorTest, NonInteractiveWithoutTouchNoticesGivesNoAuthenticator) {
  MakeDirs();
  auto auth = Load(false);
  ASSERT_TRUE(auth.ok()) << auth.error();
  EXPECT_EQ(*auth, nullptr);
  EXPECT_TRUE(
      log_.Has("Cannot use yubikey in non-interactive mode without enabled "
               "notifications; using no dpop auth"));
  EXPECT_TRUE(card_->commands.empty());

  // The same through the method table of the proof layer.
  auto by_method = dpop::NewAuth(ConfigDir(), StoreDir(), "yubikey", false, "tq", log_.logger);
  ASSERT_TRUE(by_method.ok()) << by_method.error();
  EXPECT_EQ(*by_method, nullptr);
}

TEST_F(AuthenticatorTest, MovesCompanionFilesFromTheStoreFolder) {
  MakeDirs();
  InitCard();
  lib::fs::RealFileSystem fs;
  ASSERT_FALSE(fs.Rename(ConfigDir() + "/.pin", StoreDir() + "/.pin"));
  ASSERT_EQ(chmod((StoreDir() + "/.pin").c_str(), 0644), 0);
  Write(StoreDir() + "/.touchnotify", "yes\n", 0644);

  // Touch notices make a non-interactive run possible.
  auto auth = Load(false);
  ASSERT_TRUE(auth.ok()) << auth.error();
  ASSERT_NE(*auth, nullptr);
  EXPECT_TRUE(prompts_.empty());  // the moved PIN cache was used
  EXPECT_EQ(ModeOf(ConfigDir() + "/.pin"), 0600u);
  EXPECT_EQ(ModeOf(ConfigDir() + "/.touchnotify"), 0660u);
  EXPECT_FALSE(fs.Stat(StoreDir() + "/.pin").ok());
  EXPECT_FALSE(fs.Stat(StoreDir() + "/.touchnotify").ok());
  EXPECT_TRUE(log_.Has("Successfully logged in on yubikey"));
  EXPECT_FALSE((*auth)->Close());
}

TEST_F(AuthenticatorTest, TouchNoticesOnlyForExactlyYes) {
  MakeDirs();
  for (std::string text : {"yes\r\n", "Yes", "yes\n\n", "no"}) {
    Write(ConfigDir() + "/.touchnotify", text, 0600);
    auto auth = Load(false);
    ASSERT_TRUE(auth.ok());
    EXPECT_EQ(*auth, nullptr) << text;
  }
}

TEST_F(AuthenticatorTest, LoadFailures) {
  MakeDirs();
  struct Case {
    std::vector<std::string> readers;
    bool init;
    std::string error;
  } cases[] = {
      {{}, false, "initialize yubikey: no yubikey tokens found"},
      {{"YubiKey"},
       false,
       "get yubikey signer: yubikey must be initialized before: command failed: data object "
       "or application not found"},
  };
  for (const auto& c : cases) {
    readers_ = c.readers;
    answers_ = {""};
    auto auth = Load(true);
    ASSERT_FALSE(auth.ok());
    EXPECT_EQ(auth.error().Text(), c.error);
  }
  lib::fs::RealFileSystem fs;
  ASSERT_FALSE(fs.Remove(ConfigDir() + "/.pin"));
  answers_ = {"000000"};
  auto auth = Load(true);
  ASSERT_FALSE(auth.ok());
  EXPECT_EQ(auth.error().Text(),
            "login on yubikey: verify pin: verification failed (2 retries "
            "remaining)");
}

TEST_F(AuthenticatorTest, SignerSignsAndAttestationIsSent) {
  MakeDirs();
  InitCard();
  auto auth = Load(true);
  ASSERT_TRUE(auth.ok()) << auth.error();
  auto signer = (*auth)->Signer();
  ASSERT_TRUE(signer.ok()) << signer.error();
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>("proof"), 5, digest);
  auto sig = (*signer)->SignSha256(std::string(reinterpret_cast<char*>(digest), sizeof digest));
  ASSERT_TRUE(sig.ok()) << sig.error();
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
      EVP_PKEY_CTX_new((*signer)->Public(), nullptr), EVP_PKEY_CTX_free);
  ASSERT_EQ(EVP_PKEY_verify_init(ctx.get()), 1);
  ASSERT_EQ(EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()), 1);
  EXPECT_EQ(EVP_PKEY_verify(ctx.get(), reinterpret_cast<const unsigned char*>(sig->data()),
                            sig->size(), digest, sizeof digest),
            1);

  auto base = "https://" + server_.endpoint();
  auto id = (*auth)->Attest("tq", base);
  ASSERT_TRUE(id.ok()) << id.error();
  EXPECT_EQ(*id, *dpop::CredIDFromPublic((*signer)->Public()));
  auto requests = server_.Requests("/oauth/attest_dpop");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("content-type"), "application/json");
  auto body = nlohmann::ordered_json::parse(requests[0].body);
  std::vector<std::string> keys;
  for (const auto& [k, v] : body.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"client_id", "attestation_pem", "intermediate_cert_pem"}));
  EXPECT_EQ(body["client_id"], "tq");
  for (const char* key : {"attestation_pem", "intermediate_cert_pem"}) {
    EXPECT_EQ(body[key].get<std::string>().rfind("-----BEGIN CERTIFICATE-----\n", 0), 0u);
  }
  EXPECT_TRUE(log_.Has("Successfully attested credentials"));
  EXPECT_FALSE((*auth)->Close());
}

TEST_F(AuthenticatorTest, TwoNoticesForAVerySlowTouch) {
  MakeDirs();
  InitCard();
  auto auth = Load(true);
  ASSERT_TRUE(auth.ok()) << auth.error();
  auto signer = (*auth)->Signer();
  ASSERT_TRUE(signer.ok()) << signer.error();
  card_->intercept = [this](const pcsc::APDU& cmd) -> std::optional<pcsc::Bytes> {
    if (cmd.instruction == 0x87 && cmd.param2 == 0x82) clock_.Sleep(std::chrono::seconds(11));
    return std::nullopt;
  };
  Result<std::string> sig = std::string();
  std::thread t([&] { sig = (*signer)->SignSha256(std::string(32, 'd')); });
  clock_.BlockUntilWaiters(3);  // two timers and the card
  clock_.Advance(std::chrono::seconds(11));
  t.join();
  ASSERT_TRUE(sig.ok()) << sig.error();
  EXPECT_EQ(msg_.str(), "\nPlease touch yubikey\a\nPlease touch yubikey\a OK\n OK\n");
}

// A failed attestation never stops the sign-in: the authorization request
// still binds the token to the key.
TEST_F(AuthenticatorTest, SignInGoesOnWhenAttestationFails) {
  MakeDirs();
  InitCard();
  server_.options().attest_status = 500;
  auto auth = Load(true);
  ASSERT_TRUE(auth.ok()) << auth.error();

  fakes::FakeBrowser browser;
  browser.server = &server_;
  std::ostringstream msg;
  signin::GetterToken g;
  g.url_opener = [&](const std::string& url) -> lib::errors::Error {
    std::string failure = browser.Open(url);
    return failure.empty() ? lib::errors::Error() : lib::errors::New(failure);
  };
  g.exchange_token = signin::ExchangeToken;
  g.federation_id = "fed-1";
  g.auth_server_url = "https://" + server_.endpoint();
  g.client_id = "tq";
  g.auth = auth->get();
  g.msg = &msg;
  g.logger = log_.logger;
  lib::clock::FakeClock signin_clock;
  g.clock = &signin_clock;
  auto token = g.Token(base::Context::Background());
  ASSERT_TRUE(token.ok()) << token.error() << log_.Text();

  EXPECT_EQ(server_.Requests("/oauth/attest_dpop").size(), 1u);
  EXPECT_TRUE(log_.Has("Attestation failed"));
  EXPECT_NE(log_.Text().find("attest request returned 500 status code: 500 Internal Server Error"),
            std::string::npos)
      << log_.Text();
  auto jkt = browser.last_query.find("dpop_jkt");
  ASSERT_NE(jkt, browser.last_query.end());
  auto signer = (*auth)->Signer();
  EXPECT_EQ(jkt->second, *dpop::CredIDFromPublic((*signer)->Public()));
  EXPECT_FALSE(server_.Requests("/oauth/token").at(0).Header("DPoP").empty());
}

}  // namespace
}  // namespace tq::fedcreds::yubikey
