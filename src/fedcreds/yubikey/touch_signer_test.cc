#include "fedcreds/yubikey/touch_signer.h"

#include <gtest/gtest.h>

#include <thread>

#include "fedcreds/yubikey/authenticator.h"
#include "fedcreds/yubikey/test_env.h"

namespace tq::fedcreds::yubikey {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Takes `delay` on the fake clock, then answers `result`.
class SlowSigner final : public dpop::KeySigner {
 public:
  SlowSigner(lib::clock::Clock* clock, lib::clock::Duration delay, Result<std::string> result)
      : clock_(clock), delay_(delay), result_(std::move(result)) {}
  EVP_PKEY* Public() const override { return nullptr; }
  Result<std::string> SignSha256(std::string_view) override {
    clock_->Sleep(delay_);
    return result_;
  }

 private:
  lib::clock::Clock* clock_;
  lib::clock::Duration delay_;
  Result<std::string> result_;
};

TEST(TouchAwareSigner, CallsBackOnlyForSlowSignatures) {
  struct Case {
    const char* name;
    lib::clock::Duration delay;
    Result<std::string> result;
    std::string calls;
  } cases[] = {
      {"fast", milliseconds(500), std::string("sig"), ""},
      {"slow", seconds(3), std::string("sig"), "timeout finished "},
      {"slow failure", seconds(3), lib::errors::New("card gone"), "timeout "},
      {"slow empty signature", seconds(3), std::string(), "timeout "},
  };
  for (auto& c : cases) {
    lib::clock::FakeClock clock;
    std::string calls;
    TouchAwareSigner signer(
        std::make_shared<SlowSigner>(&clock, c.delay, c.result), &clock, seconds(1),
        [&] { calls += "timeout "; }, [&] { calls += "finished "; });
    Result<std::string> got = std::string();
    std::thread t([&] { got = signer.SignSha256(std::string(32, 'd')); });
    clock.BlockUntilWaiters(2);  // the timer and the signing card
    clock.Advance(c.delay);
    t.join();
    EXPECT_EQ(calls, c.calls) << c.name;
    EXPECT_EQ(got.ok(), c.result.ok()) << c.name;
    if (got.ok()) EXPECT_EQ(*got, *c.result) << c.name;
  }
}

class TouchNoticeTest : public CardTest {
 protected:
  // A card with a proof key in slot 0x82 and a session logged in on it.
  std::unique_ptr<Session> Prepared() {
    PrepareCard(dir_.path());
    auto s = Open();
    answers_ = {};
    EXPECT_FALSE(s->Login(dir_ / ".pin"));
    EXPECT_FALSE(s->Authenticate());
    s->set_slot(*piv::RetiredKeyManagementSlot(0x82));
    return s;
  }

  // Makes the card take `delay` for each signature in slot 0x82.
  void SlowCard(lib::clock::Duration delay) {
    card_->intercept = [this, delay](const pcsc::APDU& cmd) -> std::optional<pcsc::Bytes> {
      if (cmd.instruction == 0x87 && cmd.param2 == 0x82) clock_.Sleep(delay);
      return std::nullopt;
    };
  }

  // Signs on another thread while the test moves the clock by `delay`.
  void SignDuring(dpop::KeySigner& signer, size_t waiters, lib::clock::Duration delay) {
    Result<std::string> sig = std::string();
    std::thread t([&] { sig = signer.SignSha256(std::string(32, 'd')); });
    clock_.BlockUntilWaiters(waiters);
    clock_.Advance(delay);
    t.join();
    ASSERT_TRUE(sig.ok()) << sig.error();
    EXPECT_EQ(sig->size(), 256u);
  }
};

TEST_F(TouchNoticeTest, SessionSignerNoticeAfterOneSecond) {
  auto s = Prepared();
  auto signer = s->Signer();
  ASSERT_TRUE(signer.ok()) << signer.error();

  SlowCard(milliseconds(500));
  SignDuring(**signer, 2, milliseconds(500));
  EXPECT_EQ(msg_.str(), "");

  SlowCard(seconds(3));
  SignDuring(**signer, 2, seconds(3));
  EXPECT_EQ(msg_.str(), "\nPlease touch yubikey\a OK\n");
}

TEST_F(TouchNoticeTest, NoticeCarriesTheGreetingAroundNewYear) {
  setenv("TZ", "UTC", 1);
  tzset();
  auto s = Prepared();
  auto signer = s->Signer();
  ASSERT_TRUE(signer.ok()) << signer.error();
  // The fake clock starts on 14 November 2023; move it to 26 December.
  clock_.Advance(std::chrono::hours(24 * 42));
  SlowCard(seconds(3));
  SignDuring(**signer, 2, seconds(3));
  EXPECT_EQ(msg_.str(), "\nPlease touch yubikey\a OK\n\nHAPPY NEW YEAR! \xF0\x9F\x8E\x84 \n");
}

}  // namespace
}  // namespace tq::fedcreds::yubikey
