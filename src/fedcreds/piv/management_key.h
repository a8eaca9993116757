// The management key of the PIV application: its algorithm, policy and bytes.
#pragma once

#include <cstdint>
#include <string>

#include "fedcreds/piv/crypto.h"

namespace tq::fedcreds::piv {

// Whether a key wants a touch of the button; the values are the wire bytes.
enum TouchPolicy : int {
  kTouchPolicyNever = 1,
  kTouchPolicyAlways = 2,
  kTouchPolicyCached = 3,
};

// The management key's algorithm; the value is the wire byte.
class ManagementKeyAlgo {
 public:
  static constexpr uint8_t kTDES = 3;
  static constexpr uint8_t kAES128 = 8;
  static constexpr uint8_t kAES192 = 10;
  static constexpr uint8_t kAES256 = 12;

  constexpr ManagementKeyAlgo(uint8_t value = 0) : value_(value) {}  // NOLINT
  uint8_t Byte() const { return value_; }
  std::string String() const;   // "TDES", "AES128", ..., "unknown_%x"
  size_t KeyLen() const;        // 0 for unknown values
  size_t ChallengeLen() const;  // 8 for TDES, 16 otherwise
  friend bool operator==(ManagementKeyAlgo a, ManagementKeyAlgo b) = default;

 private:
  uint8_t value_;
};

// One byte, one of 3, 8, 10, 12.
Result<ManagementKeyAlgo> ParseManagementKeyType(std::span<const uint8_t> in);

struct ManagementKeyMetadata {
  ManagementKeyAlgo algo;
  int touch_policy = 0;
};

struct ManagementKey : ManagementKeyMetadata {
  Bytes key;

  // Triple-DES or AES with `key`.
  Result<BlockCipher> Cipher() const;
  // A new random key of the same algorithm, policy and length.
  Result<ManagementKey> Generate() const;
  ManagementKey Clone() const { return *this; }
};

// The key a card has when it leaves the factory (24 bytes).
const Bytes& FactoryDefaultManagementKey();

}  // namespace tq::fedcreds::piv
