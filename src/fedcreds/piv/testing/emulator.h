// A PIV card emulator behind the transport interfaces, for tests: it speaks
// raw command APDUs (chaining, 61xx answers, GET RESPONSE) and keeps the
// state of one card. Never point set-up code at a real card in tests.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fedcreds/pcsc/transport.h"
#include "fedcreds/piv/crypto.h"
#include "fedcreds/piv/management_key.h"

namespace tq::fedcreds::piv::testing {

using pcsc::APDU;

class CardEmulator : public pcsc::Link {
 public:
  static constexpr const char* kDefaultPIN = "907281";
  static constexpr const char* kDefaultPUK = "59083172";

  explicit CardEmulator(uint8_t major = 5, uint8_t minor = 7, uint8_t patch = 1);

  Result<Bytes> Exchange(std::span<const uint8_t> request) override;

  // A new connection: forgets PIN verification and authentication.
  void Reconnect();

  struct SlotKey {
    PKey key;
    uint8_t algorithm = 0;
    uint8_t pin_policy = 1;
    uint8_t touch_policy = 1;
    bool generated = false;
  };

  // Card state, open to tests.
  uint8_t version[3];
  uint32_t serial = 10203040;
  uint8_t formfactor = 0x03;
  std::string pin = kDefaultPIN;
  std::string puk = kDefaultPUK;
  int pin_retries = 3;
  int puk_retries = 3;
  ManagementKey management_key;
  std::map<uint32_t, Bytes> objects;  // content of data objects (inside 0x53)
  std::map<uint8_t, SlotKey> keys;    // by key reference
  PKey attestation_key;
  bool attest_supported = true;
  bool wrap_attestation = false;  // answer ATTEST inside a 0x70 element
  size_t max_answer = 256;        // longer answers go out in 61xx pieces

  // Connection state.
  bool pin_verified = false;
  bool authenticated = false;

  // Every raw request as it arrived.
  std::vector<Bytes> requests;
  // Complete commands (after chaining), for asserting on data.
  std::vector<APDU> commands;
  // Called for each complete command; an answer (data and status) replaces
  // the emulator's own, which injects faults.
  std::function<std::optional<Bytes>(const APDU&)> intercept;

 private:
  Bytes Handle(const APDU& cmd);
  Bytes Verify(const APDU& cmd);
  Bytes ChangeReference(const APDU& cmd);
  Bytes Authenticate(const APDU& cmd);
  Bytes ManagementAuth(const APDU& cmd);
  Bytes KeyOperation(const APDU& cmd);
  Bytes Generate(const APDU& cmd);
  Bytes Import(const APDU& cmd);
  Bytes GetData(const APDU& cmd);
  Bytes PutData(const APDU& cmd);
  Bytes Attest(const APDU& cmd);
  Bytes Metadata(const APDU& cmd);
  Bytes SetManagementKey(const APDU& cmd);
  void FactoryReset();

  enum class App { kNone, kPIV, kManagement } app_ = App::kNone;
  Bytes chained_;
  Bytes pending_answer_;
  Bytes witness_;  // the clear witness of a started management-key authentication
};

// A context whose readers are `readers`; connecting to the first one reaches
// `card`. Begin/Close counts are kept for tests.
struct EmulatorStats {
  int connects = 0;
  int begins = 0;
  int ends = 0;
  int disconnects = 0;
  int releases = 0;
};

std::unique_ptr<pcsc::Client> NewEmulatorClient(std::shared_ptr<CardEmulator> card,
                                                std::vector<std::string> readers,
                                                std::shared_ptr<EmulatorStats> stats = nullptr);

}  // namespace tq::fedcreds::piv::testing
