// One command to the card as callers give it; Transmit adds the class byte.
#pragma once

#include <cstdint>
#include <vector>

namespace tq::fedcreds::pcsc {

using Bytes = std::vector<uint8_t>;

struct APDU {
  uint8_t instruction = 0;
  uint8_t param1 = 0;
  uint8_t param2 = 0;
  Bytes data;  // any length: Transmit chains pieces of 255 bytes
};

}  // namespace tq::fedcreds::pcsc
