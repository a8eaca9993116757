// Random (version 4) UUIDs in their 36-character lower-case text form,
// as request ids, idempotency keys and trace ids use them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lib/errors/result.h"

namespace tq::lib::uuid {

// A new random UUID, "xxxxxxxx-xxxx-4xxx-Yxxx-xxxxxxxxxxxx" (Y one of 8 9 a b),
// from the kernel's random source; fails only when that source does.
errors::Result<std::string> NewV4();

// The text of the version-4 UUID made from 16 random bytes (the version and
// variant bits are set over them).
std::string V4FromBytes(std::array<uint8_t, 16> bytes);

}  // namespace tq::lib::uuid
