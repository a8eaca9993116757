// The hardware key's PIN kept between runs, sealed with the machine-bound key.
#pragma once

#include <string>

#include "lib/errors/result.h"

namespace tq::fedcreds::yubikey {

inline constexpr char kPinCacheFile[] = ".pin";

// The cached PIN; empty when the file does not exist. Other read errors, a
// missing machine key or a file that does not open are returned.
lib::errors::Result<std::string> ReadCachedPIN(const std::string& path);

// Seals `pin` and writes it to `path` (atomically, mode 0600).
lib::errors::Error CachePIN(const std::string& pin, const std::string& path);

}  // namespace tq::fedcreds::yubikey
