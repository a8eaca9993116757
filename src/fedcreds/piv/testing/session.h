// A session on a fresh card emulator, for tests.
#pragma once

#include <memory>

#include "fedcreds/piv/testing/emulator.h"
#include "fedcreds/piv/yubikey.h"

namespace tq::fedcreds::piv::testing {

inline constexpr const char* kReader = "Test YubiKey 00 00";

struct EmulatedSession {
  std::shared_ptr<CardEmulator> card;
  std::shared_ptr<EmulatorStats> stats = std::make_shared<EmulatorStats>();
  std::unique_ptr<YubiKey> yk;

  // Opens a session on `card`; yk stays empty (and `error` is set) on failure.
  explicit EmulatedSession(std::shared_ptr<CardEmulator> c, RandSource rand = nullptr)
      : card(std::move(c)) {
    Opener opener;
    opener.rand = std::move(rand);
    opener.new_client = [this]() -> Result<std::unique_ptr<pcsc::Client>> {
      return NewEmulatorClient(card, {kReader}, stats);
    };
    auto opened = Open(kReader, opener);
    if (opened.ok()) {
      yk = std::move(*opened);
    } else {
      error = opened.error();
    }
  }
  Error error;

  // Commands with instruction `ins` that reached the card since the last Clear.
  int Count(uint8_t ins) const {
    int n = 0;
    for (const auto& c : card->commands) n += c.instruction == ins ? 1 : 0;
    return n;
  }
  void Clear() {
    card->commands.clear();
    card->requests.clear();
  }
};

// The default management key of a fresh emulator.
inline ManagementKey DefaultKey() {
  ManagementKey k;
  k.algo = ManagementKeyAlgo::kTDES;
  k.touch_policy = 1;
  k.key = FactoryDefaultManagementKey();
  return k;
}

}  // namespace tq::fedcreds::piv::testing
