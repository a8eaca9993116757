// The vendor's two administrative data objects. A record read from the card
// keeps its bytes, so that writing it back keeps elements this program does
// not know and replaces only its own.
#pragma once

#include <cstdint>

#include "fedcreds/piv/crypto.h"

namespace tq::fedcreds::piv {

inline constexpr uint32_t kObjectMetadata = 0x5FFF00;
inline constexpr uint32_t kObjectProtectedMetadata = 0x5FC109;

// Flags value: the management key is kept in the protected object.
inline constexpr uint8_t kFlagManagementKeyStored = 2;

// The metadata object (readable without a PIN).
struct Metadata {
  uint8_t flags = 0;
  Bytes salt;
  uint32_t pin_timestamp = 0;
  Bytes raw;  // as last read; empty for a new record

  // Keeps `data` in raw first, whatever happens next.
  Error Unmarshal(std::span<const uint8_t> data);
  Result<Bytes> Marshal() const;
};

// The protected metadata object (readable after PIN verification).
struct ProtectedMetadata {
  Bytes management_key;  // empty when none is stored
  Bytes raw;

  Error Unmarshal(std::span<const uint8_t> data);
  Result<Bytes> Marshal() const;
};

// "no stored management key available".
const Error& ErrManagementKeyNotStored();

}  // namespace tq::fedcreds::piv
