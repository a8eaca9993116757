#include "fedcreds/yubikey/session.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include <cstdlib>
#include <thread>

#include "fedcreds/pcsc/errors.h"
#include "fedcreds/piv/metadata.h"
#include "fedcreds/piv/testing/session.h"
#include "fedcreds/yubikey/pin_cache.h"
#include "fedcreds/yubikey/test_env.h"

namespace tq::fedcreds::yubikey {
namespace {

using piv::testing::DefaultKey;

TEST_F(CardTest, FindsTheOneYubikeyReader) {
  struct Case {
    std::vector<std::string> readers;
    std::string error;  // empty: opens
  } cases[] = {
      {{"Yubico YubiKey OTP+FIDO+CCID 00 00"}, ""},
      {{"yubikey mixed CASE", "Generic Smart Card Reader"}, ""},
      {{}, "no yubikey tokens found"},
      {{"Generic Smart Card Reader"}, "no yubikey tokens found"},
      {{"YubiKey A", "Yubikey B"}, "more than one yubikey tokens found"},
  };
  for (const auto& c : cases) {
    readers_ = c.readers;
    auto s = New(Options());
    if (c.error.empty()) {
      ASSERT_TRUE(s.ok()) << s.error();
      EXPECT_EQ((*s)->slot(), piv::kSlotAuthentication);
      EXPECT_FALSE((*s)->Close());
    } else {
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.error().Text(), c.error);
    }
  }
}

TEST_F(CardTest, LoginAsksForBlankPINAndCachesIt) {
  auto s = Open();
  answers_ = {""};
  ASSERT_FALSE(s->Login(PinPath()));
  EXPECT_EQ(prompts_, std::vector<std::string>{"Please enter PIN [blank for default]:"});
  EXPECT_EQ(s->GetPIN(), "907281");
  EXPECT_TRUE(s->IsDefaultPIN());
  struct stat st;
  ASSERT_EQ(stat(PinPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto cached = ReadCachedPIN(PinPath());
  ASSERT_TRUE(cached.ok());
  EXPECT_EQ(*cached, "907281");
}

TEST_F(CardTest, LoginWithWorkingCachedPINNeitherAsksNorRewrites) {
  card_->pin = "12345678";
  ASSERT_FALSE(CachePIN("12345678", PinPath()));
  lib::fs::RealFileSystem fs;
  auto sealed = fs.ReadFile(PinPath());
  auto s = Open();
  ASSERT_FALSE(s->Login(PinPath()));
  EXPECT_TRUE(prompts_.empty());
  EXPECT_EQ(s->GetPIN(), "12345678");
  EXPECT_FALSE(s->IsDefaultPIN());
  // Sealing again would change the random nonce.
  EXPECT_EQ(*fs.ReadFile(PinPath()), *sealed);
}

TEST_F(CardTest, LoginReplacesARefusedCachedPIN) {
  card_->pin = "12345678";
  ASSERT_FALSE(CachePIN("11111111", PinPath()));
  auto s = Open();
  answers_ = {"12345678"};
  ASSERT_FALSE(s->Login(PinPath()));
  EXPECT_EQ(prompts_.size(), 1u);
  EXPECT_EQ(*ReadCachedPIN(PinPath()), "12345678");
  EXPECT_EQ(card_->pin_retries, 3);  // the good login resets the counter
}

TEST_F(CardTest, LoginFailures) {
  struct Case {
    std::string answer;
    std::string error;
    int verifies;  // VERIFY commands sent
  } cases[] = {
      {"12345", "PIN length can't be less 6 symbols or more than 8 symbols", 0},
      {"123456789", "PIN length can't be less 6 symbols or more than 8 symbols", 0},
      {"00000000", "verify pin: verification failed (2 retries remaining)", 1},
  };
  for (const auto& c : cases) {
    card_->pin_retries = 3;
    auto s = Open();
    card_->commands.clear();
    answers_ = {c.answer};
    Error err = s->Login("");
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Text(), c.error);
    EXPECT_EQ(Count(0x20), c.verifies);
    EXPECT_TRUE(s->GetPIN().empty());
  }
  // A prompt failure ends the login.
  auto s = Open();
  answers_.clear();
  EXPECT_EQ(s->Login("").Text(), "no more answers");
}

TEST_F(CardTest, ForcedChangeOfPINAndPUK) {
  auto s = Open();
  answers_ = {""};
  ASSERT_FALSE(s->Login(PinPath()));
  ASSERT_FALSE(s->Authenticate());
  EXPECT_TRUE(s->IsDefaultManagementKey());
  prompts_.clear();
  answers_ = {"1234567",                // too short
              "12345678", "12345679",   // mismatch
              "12345678", "12345678",   // new PIN
              "",                       // current PUK: the factory one
              "87654321", "87654321"};  // new PUK
  std::ostringstream w;
  ASSERT_FALSE(s->AskChangePIN(w));
  EXPECT_EQ(w.str(),
            "You must change PIN and PUK codes\n"
            "PIN/PUK requirements: must be 8 ASCII characters\n"
            "PIN doesn't meet requirements\n"
            "PIN confirmation doesn't match\n"
            "PUK requirements: must be 8 ASCII characters\n");
  EXPECT_EQ(prompts_,
            (std::vector<std::string>{
                "Please enter new PIN:", "Please enter new PIN:", "Please confirm new PIN:",
                "Please enter new PIN:", "Please confirm new PIN:",
                "Please enter current PUK [press enter for default]:", "Please enter new PUK:",
                "Please confirm new PUK:"}));
  EXPECT_EQ(card_->pin, "12345678");
  EXPECT_EQ(card_->puk, "87654321");
  EXPECT_EQ(s->GetPIN(), "12345678");
  EXPECT_NE(card_->management_key.key, DefaultKey().key);

  // The new key is known only through the protected object.
  auto again = Open();
  answers_ = {"12345678"};
  ASSERT_FALSE(again->Login(""));
  auto mk = again->GetManagementKey();
  ASSERT_TRUE(mk.ok()) << mk.error();
  EXPECT_EQ(mk->key, card_->management_key.key);
  EXPECT_FALSE(again->IsDefaultManagementKey());
  EXPECT_FALSE(again->Authenticate());
  auto meta = again->card().GetMetadata();
  ASSERT_TRUE(meta.ok());
  EXPECT_EQ(meta->flags, piv::kFlagManagementKeyStored);
}

TEST_F(CardTest, WrongCurrentPUKLeavesThePINChanged) {
  auto s = Open();
  answers_ = {""};
  ASSERT_FALSE(s->Login(""));
  answers_ = {"12345678", "12345678", "00000000", "87654321", "87654321"};
  std::ostringstream w;
  Error err = s->AskChangePIN(w);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "wrong current PUK: verification failed (2 retries remaining)");
  EXPECT_TRUE(lib::errors::As<pcsc::AuthErr>(err));
  EXPECT_EQ(card_->pin, "12345678");
  EXPECT_EQ(card_->puk, "59083172");
  EXPECT_EQ(card_->management_key.key, DefaultKey().key);
}

// A failure after the card took the new management key puts the old one
// back, so the card stays manageable.
TEST_F(CardTest, ResetManagementKeyRollsBackWhenStoringFails) {
  struct Case {
    uint32_t failing_object;
    std::string error;
  } cases[] = {
      {piv::kObjectProtectedMetadata, "failed to update protected metadata: "},
      {piv::kObjectMetadata, "failed to update metadata: "},
  };
  for (const auto& c : cases) {
    card_ = std::make_shared<piv::testing::CardEmulator>();
    InstallAttestationCertificate();
    auto s = Open();
    answers_ = {""};
    ASSERT_FALSE(s->Login(""));
    ASSERT_FALSE(s->Authenticate());
    auto object = c.failing_object;
    card_->intercept = [object](const pcsc::APDU& cmd) -> std::optional<pcsc::Bytes> {
      if (PutsObject(cmd, object)) return pcsc::Bytes{0x6A, 0x80};
      return std::nullopt;
    };
    Error err = s->ResetManagementKey();
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Text().rfind(c.error, 0), 0u) << err;
    card_->intercept = nullptr;

    EXPECT_EQ(card_->management_key.key, DefaultKey().key);
    // A new session still finds a working management key.
    auto again = Open();
    answers_ = {""};
    ASSERT_FALSE(again->Login(""));
    EXPECT_FALSE(again->Authenticate());
    EXPECT_TRUE(again->IsDefaultManagementKey());
  }
}

TEST_F(CardTest, IsDefaultManagementKeyIsFalseWhenTheStoredKeyCannotBeRead) {
  auto s = Open();  // no PIN: the protected object cannot be read
  EXPECT_FALSE(s->IsDefaultManagementKey());
  EXPECT_FALSE(s->GetManagementKey().ok());
}

TEST_F(CardTest, SignerNeedsAnInitializedSlot) {
  auto s = Open();
  s->set_slot(*piv::RetiredKeyManagementSlot(0x82));
  auto signer = s->Signer();
  ASSERT_FALSE(signer.ok());
  EXPECT_TRUE(lib::errors::Is(signer.error(), ErrNotInitialized()));
  EXPECT_EQ(signer.error().Text(),
            "yubikey must be initialized before: command failed: data object or application not "
            "found");
}

TEST(HappyNewYearMsg, WindowFrom26DecemberTo13January) {
  setenv("TZ", "UTC", 1);
  tzset();
  using std::chrono::sys_days;
  using namespace std::chrono;
  struct Case {
    sys_days day;
    bool greets;
  } cases[] = {
      {2026y / December / 25, false}, {2026y / December / 26, true}, {2026y / December / 31, true},
      {2027y / January / 1, true},    {2027y / January / 13, true},  {2027y / January / 14, false},
      {2027y / July / 1, false},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    HappyNewYearMsg(c.day + hours(12), out);
    EXPECT_EQ(out.str(), c.greets ? "\nHAPPY NEW YEAR! \xF0\x9F\x8E\x84 \n" : "")
        << c.day.time_since_epoch().count();
  }
}

}  // namespace
}  // namespace tq::fedcreds::yubikey
