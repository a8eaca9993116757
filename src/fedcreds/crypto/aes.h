// Machine-bound sealing: AES-256-GCM with a random 12-byte nonce written in
// front of the sealed data (plaintext length plus a 16-byte tag), no AAD.
#pragma once

#include <string>
#include <string_view>

#include "fedcreds/crypto/machine_key.h"
#include "lib/errors/result.h"

namespace tq::fedcreds::crypto {

// Nonce followed by the sealed data; fails only when the random source or
// the cipher does.
lib::errors::Result<std::string> AesEncrypt(std::string_view plaintext, const Key& key);

// Opens what AesEncrypt made. 12 bytes or fewer: "cipher text length is too
// small"; a wrong key or damaged data: "cipher: message authentication failed".
lib::errors::Result<std::string> AesDecrypt(std::string_view ciphertext, const Key& key);

}  // namespace tq::fedcreds::crypto
