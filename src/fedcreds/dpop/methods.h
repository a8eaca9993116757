// The proof methods of a profile, the init cache ".authmethod" that
// remembers the chosen one, and loading the authenticator for a sign-in.
#pragma once

#include <memory>
#include <string>

#include "fedcreds/dpop/authenticator.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"

namespace tq::fedcreds::dpop {

inline constexpr char kMethodNone[] = "none";
inline constexpr char kMethodYubikey[] = "yubikey";
inline constexpr char kMethodFileSystem[] = "file-system";
inline constexpr char kInitCacheFile[] = ".authmethod";

// Empty or one of the three names; else "unknown authentication method %q;
// authentication method must be one of none, yubikey, file-system".
lib::errors::Error ValidateAuthMethod(const std::string& method);

// The method in an init-cache file (one trailing newline dropped); a name
// other than the three is "invalid dpop method '%s'".
lib::errors::Result<std::string> ReadDPOPMethod(const std::string& path);

// The method of the configuration folder's init cache; an older copy in the
// store's folder is moved there. Empty when neither gives one (debug lines
// only).
std::string ReadInitCache(const std::string& config_dir, const std::string& store_dir,
                          const lib::log::Logger& logger);

// The authenticator for `method`: none for "none" and "", the file keys for
// "file-system", the hardware key for "yubikey" (none when it cannot be used
// without a prompt).
lib::errors::Result<std::unique_ptr<Authenticator>> NewAuth(
    const std::string& config_dir, const std::string& store_dir, const std::string& method,
    bool interactive, const std::string& app_name, const lib::log::Logger& logger);

}  // namespace tq::fedcreds::dpop
