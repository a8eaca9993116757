// The key that binds secret files to this machine: SHA-256 of the machine's
// identifier. Files sealed with it open only where they were written; the
// identifier is readable by every local user, so file modes stay the guard.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/errors/result.h"

namespace tq::fedcreds::crypto {

using Key = std::array<uint8_t, 32>;

// SHA-256 of the trimmed text of /etc/machine-id, or of
// /var/lib/dbus/machine-id when the first cannot be read. Fails with the
// read error of the first file when neither gives a non-empty identifier.
lib::errors::Result<Key> AesKey256FromMachineID();

// Tests: makes AesKey256FromMachineID return `key` (nullopt restores the
// machine's identifier).
void SetMachineKeyForTesting(std::optional<Key> key);

}  // namespace tq::fedcreds::crypto
