// The proof key kept in two machine-bound encrypted files of the
// configuration folder, ".private" and ".public".
#pragma once

#include <memory>
#include <string>

#include "fedcreds/dpop/authenticator.h"
#include "lib/errors/result.h"

namespace tq::fedcreds::dpop {

inline constexpr char kPrivateKeyFile[] = ".private";
inline constexpr char kPublicKeyFile[] = ".public";

// Loads both files. Errors: "failed to generate AES key: %w", "read pub key:
// %w", "failed to decrypt public key: %w", "parse pub key: %w", and the same
// three for the private key ("read priv key", ...).
lib::errors::Result<std::unique_ptr<Authenticator>> LoadFS(const std::string& config_dir);

// Makes a new RSA-2048 proof key and writes both files (mode 0600). Both are
// written to temporary files first and then renamed, so a failure never
// leaves a mismatched pair.
lib::errors::Error InitFSAuth(const std::string& config_dir);

}  // namespace tq::fedcreds::dpop
