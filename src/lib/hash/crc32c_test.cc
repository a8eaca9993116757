#include "lib/hash/crc32c.h"

#include <gtest/gtest.h>

namespace tq::lib::hash {
namespace {

TEST(Crc32c, KnownVectors) {
  struct Case {
    std::string_view in;
    uint32_t crc;
    std::string_view hex;
  };
  const Case cases[] = {
      {"", 0x00000000u, "00000000"},
      {"abc", 0x364B3FB7u, "364B3FB7"},
      {"123456789", 0xE3069283u, "E3069283"},
      {"a.b.c", 0x24369BA1u, "24369BA1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Crc32c(c.in), c.crc) << c.in;
    EXPECT_EQ(Crc32cHex(c.in), c.hex) << c.in;
  }
}

}  // namespace
}  // namespace tq::lib::hash
