#include "lib/uuid/uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace tq::lib::uuid {
namespace {

TEST(Uuid, FromBytesSetsVersionAndVariant) {
  std::array<uint8_t, 16> zeros{};
  EXPECT_EQ(V4FromBytes(zeros), "00000000-0000-4000-8000-000000000000");
  std::array<uint8_t, 16> ones;
  ones.fill(0xFF);
  EXPECT_EQ(V4FromBytes(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

TEST(Uuid, NewV4IsWellFormedAndFresh) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    auto id = NewV4();
    ASSERT_TRUE(id.ok()) << id.error();
    ASSERT_EQ(id->size(), 36u);
    EXPECT_EQ((*id)[14], '4');
    EXPECT_NE(std::string("89ab").find((*id)[19]), std::string::npos);
    for (size_t j = 0; j < id->size(); ++j) {
      const char c = (*id)[j];
      if (j == 8 || j == 13 || j == 18 || j == 23) {
        EXPECT_EQ(c, '-');
      } else {
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << *id;
      }
    }
    seen.insert(*id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace tq::lib::uuid
