// CRC-32C (Castagnoli), as used to fingerprint hidden secrets and cached tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tq::lib::hash {

uint32_t Crc32c(std::string_view data);

// Eight upper-case hex digits: "abc" -> "364B3FB7".
std::string Crc32cHex(std::string_view data);

}  // namespace tq::lib::hash
