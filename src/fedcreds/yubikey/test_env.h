// Tests: a session options record that reaches a card emulator, answers
// prompts from a script and keeps time with a fake clock.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fedcreds/crypto/machine_key.h"
#include "fedcreds/piv/testing/certs.h"
#include "fedcreds/piv/testing/emulator.h"
#include "fedcreds/yubikey/authenticator.h"
#include "fedcreds/yubikey/session.h"
#include "lib/clock/fake_clock.h"
#include "lib/errors/errors.h"
#include "lib/fs/test_dir.h"

namespace tq::fedcreds::yubikey {

class CardTest : public testing::Test {
 protected:
  void SetUp() override {
    crypto::Key k;
    k.fill(7);
    crypto::SetMachineKeyForTesting(k);
    InstallAttestationCertificate();
  }

  // The vendor's certificate of the attestation key, as keys leave the
  // factory with it.
  void InstallAttestationCertificate() {
    auto cert = piv::testing::MakeCertificate(card_->attestation_key, nullptr, {}, "attestation");
    pcsc::Bytes der = piv::CertificateDer(cert);
    pcsc::Bytes object = {0x70, 0x82, static_cast<uint8_t>(der.size() >> 8),
                          static_cast<uint8_t>(der.size() & 0xFF)};
    object.insert(object.end(), der.begin(), der.end());
    object.insert(object.end(), {0x71, 0x01, 0x00});
    card_->objects[0x5FFF01] = object;
  }

  // Prepares the factory-fresh card for proofs as the set-up does: the user
  // replaces PIN (12345678), PUK (87654321) and management key, and the PIN
  // is cached in `config_dir`.
  void PrepareCard(const std::string& config_dir) {
    auto s = Open();
    ASSERT_TRUE(s);
    answers_ = {"",                      // factory PIN
                "12345678", "12345678",  // new PIN
                "",         "87654321",
                "87654321", "12345678"};  // the cached factory PIN is refused now
    std::ostringstream w;
    ASSERT_FALSE(InitYubikeyAuth(*s, config_dir, w));
    EXPECT_EQ(w.str().rfind("You must change PIN and PUK codes\n", 0), 0u);
    EXPECT_TRUE(answers_.empty());
    EXPECT_FALSE(s->Close());
    prompts_.clear();
    msg_.str("");
  }
  void TearDown() override { crypto::SetMachineKeyForTesting(std::nullopt); }

  SessionOptions Options() {
    SessionOptions o;
    o.messages = &msg_;
    o.app_name = "tq";
    o.clock = &clock_;
    o.opener.new_client = [this]() -> Result<std::unique_ptr<pcsc::Client>> {
      return piv::testing::NewEmulatorClient(card_, readers_);
    };
    o.ask = [this](const std::string& prompt) -> Result<std::string> {
      prompts_.push_back(prompt);
      if (answers_.empty()) return lib::errors::New("no more answers");
      std::string a = answers_.front();
      answers_.pop_front();
      return a;
    };
    return o;
  }

  std::unique_ptr<Session> Open() {
    auto s = New(Options());
    EXPECT_TRUE(s.ok()) << s.error();
    return s.ok() ? std::move(*s) : nullptr;
  }

  std::string PinPath() const { return dir_ / ".pin"; }

  // Complete commands with instruction `ins` since the last clear.
  int Count(uint8_t ins) const {
    int n = 0;
    for (const auto& c : card_->commands) n += c.instruction == ins ? 1 : 0;
    return n;
  }

  std::shared_ptr<piv::testing::CardEmulator> card_ =
      std::make_shared<piv::testing::CardEmulator>();
  std::vector<std::string> readers_ = {"Yubico YubiKey OTP+FIDO+CCID 00 00"};
  std::deque<std::string> answers_;
  std::vector<std::string> prompts_;
  std::ostringstream msg_;
  lib::clock::FakeClock clock_;
  lib::fs::TestDir dir_;
};

// True when the PUT DATA command `c` writes data object `object`.
inline bool PutsObject(const pcsc::APDU& c, uint32_t object) {
  return c.instruction == 0xDB && c.data.size() >= 5 && c.data[0] == 0x5C && c.data[1] == 0x03 &&
         c.data[2] == ((object >> 16) & 0xFF) && c.data[3] == ((object >> 8) & 0xFF) &&
         c.data[4] == (object & 0xFF);
}

}  // namespace tq::fedcreds::yubikey
