// The text form of an encrypted token in the store: "tqtkn_<hex>_<crc>",
// the ciphertext in lower-case hex and the CRC-32C of the ciphertext as an
// unsigned decimal. The checksum only detects damage; the cipher authenticates.
#pragma once

#include <string>
#include <string_view>

#include "lib/errors/result.h"

namespace tq::fedcreds::store {

std::string FormatTokenForStore(std::string_view ciphertext);

// The ciphertext of a stored form. A hex failure is "hex Decode fail: %v";
// any other mismatch is "iam token is corrupted".
lib::errors::Result<std::string> ParseUnloadedToken(std::string_view text);

}  // namespace tq::fedcreds::store
