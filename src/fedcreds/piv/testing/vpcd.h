// Serves a CardEmulator to pcscd's virtual reader driver (vsmartcard-vpcd)
// over its socket protocol, so that tests can run the real PC/SC stack.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "fedcreds/piv/testing/emulator.h"

namespace tq::fedcreds::piv::testing {

class VpcdCard {
 public:
  // Connects to the driver on 127.0.0.1:`port` (retrying while pcscd starts)
  // and answers its requests with `card` until destroyed.
  VpcdCard(std::shared_ptr<CardEmulator> card, int port);
  ~VpcdCard();
  VpcdCard(const VpcdCard&) = delete;
  VpcdCard& operator=(const VpcdCard&) = delete;

 private:
  void Run();

  std::shared_ptr<CardEmulator> card_;
  int port_;
  std::atomic<bool> stop_{false};
  std::atomic<int> fd_{-1};
  std::thread thread_;
};

}  // namespace tq::fedcreds::piv::testing
