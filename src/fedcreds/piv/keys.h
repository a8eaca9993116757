// Slots, key algorithms and policies, and what an attestation says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fedcreds/piv/crypto.h"
#include "fedcreds/piv/management_key.h"

namespace tq::fedcreds::piv {

// A key slot: the key reference (P2 of key commands) and the data object of
// its certificate.
struct Slot {
  uint32_t key = 0;
  uint32_t object = 0;
  friend bool operator==(const Slot&, const Slot&) = default;
};

inline constexpr Slot kSlotAuthentication = {0x9A, 0x5FC105};
inline constexpr Slot kSlotAttestation = {0xF9, 0x5FFF01};

// The retired key-management slot of `key` (0x82 to 0x95), or nothing.
std::optional<Slot> RetiredKeyManagementSlot(uint32_t key);

enum Algorithm : int {
  kAlgorithmEC256 = 1,
  kAlgorithmEC384 = 2,
  kAlgorithmEd25519 = 3,
  kAlgorithmRSA1024 = 4,
  kAlgorithmRSA2048 = 5,
};

enum PINPolicy : int {
  kPINPolicyNever = 1,
  kPINPolicyOnce = 2,
  kPINPolicyAlways = 3,
};

// The policy of a key to create.
struct Key {
  int algorithm = 0;
  int pin_policy = 0;
  int touch_policy = 0;
};

// Wire bytes; nothing for values outside the tables.
std::optional<uint8_t> AlgorithmByte(int algorithm);
std::optional<uint8_t> PINPolicyByte(int policy);
std::optional<uint8_t> TouchPolicyByte(int policy);

struct Version {
  int major = 0;
  int minor = 0;
  int patch = 0;
  std::string String() const;
  friend bool operator==(const Version&, const Version&) = default;
};

// The vendor's form factor byte (0x01-0x05, 0x81-0x85; 0 for others).
using Formfactor = int;

struct Attestation {
  Version version;
  uint32_t serial = 0;
  Formfactor formfactor = 0;
  int pin_policy = 0;
  int touch_policy = 0;

  // Takes one certificate extension; unknown identifiers are skipped.
  Error AddExt(const std::string& oid, bool critical, std::span<const uint8_t> value);
};

// Reads the vendor's extensions of an attestation certificate.
Result<Attestation> ParseAttestation(const Certificate& cert);

// "unsupported curve: %d".
class UnsupportedCurveError : public lib::errors::Node {
 public:
  explicit UnsupportedCurveError(int curve);
  int curve() const { return curve_; }

 private:
  int curve_;
};

// "unsupported key size".
const Error& ErrUnsupportedKeySize();

// Public keys from the answer of GENERATE ASYMMETRIC KEY PAIR.
Result<PKey> DecodeECPublic(std::span<const uint8_t> answer, int curve_bits);
Result<PKey> DecodeEd25519Public(std::span<const uint8_t> answer);
Result<PKey> DecodeRSAPublic(std::span<const uint8_t> answer);

// Bit size of an EC key's curve; 0 when `key` is no EC key.
int ECCurveBits(const EVP_PKEY* key);

}  // namespace tq::fedcreds::piv
