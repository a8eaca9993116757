#include "fedcreds/piv/tlv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tq::fedcreds::piv {
namespace {

using ::testing::ElementsAre;

TEST(TlvTest, LengthForms) {
  struct Case {
    size_t n;
    Bytes want;
  } cases[] = {{0, {0x00}},
               {127, {0x7F}},
               {128, {0x81, 0x80}},
               {255, {0x81, 0xFF}},
               {256, {0x82, 0x01, 0x00}},
               {65535, {0x82, 0xFF, 0xFF}},
               {65536, {0x83, 0x01, 0x00, 0x00}}};
  for (const auto& c : cases) EXPECT_EQ(MarshalASN1Length(c.n), c.want) << c.n;
  EXPECT_THAT(MarshalASN1(0x53, Bytes{1, 2}), ElementsAre(0x53, 0x02, 1, 2));
}

TEST(TlvTest, ClassesAndTags) {
  struct Case {
    Bytes data;
    int klass;
    uint32_t tag;
  } cases[] = {
      {{0x53, 0x01, 0xAA}, 1, 0x13}, {{0x70, 0x01, 0xAA}, 1, 0x10},
      {{0x7C, 0x01, 0xAA}, 1, 0x1C}, {{0x7F, 0x49, 0x01, 0xAA}, 1, 0x49},
      {{0x80, 0x01, 0xAA}, 2, 0x00}, {{0x8F, 0x01, 0xAA}, 2, 0x0F},
      {{0x30, 0x01, 0xAA}, 0, 0x10}, {{0x53, 0x81, 0x01, 0xAA}, 1, 0x13},
  };
  for (const auto& c : cases) {
    Bytes data = c.data;
    data.push_back(0xEE);  // trailing byte stays in rest
    auto r = UnmarshalASN1(data, c.klass, c.tag);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_THAT(r->content, ElementsAre(0xAA));
    EXPECT_THAT(Bytes(r->rest.begin(), r->rest.end()), ElementsAre(0xEE));
  }
  EXPECT_EQ(UnmarshalASN1(Bytes{0x70, 0x00}, 1, 0x13).error().Text(),
            "unexpected class=1 and tag=0x10");
  EXPECT_EQ(UnmarshalASN1(Bytes{0x82, 0x00}, 1, 0x1C).error().Text(),
            "unexpected class=2 and tag=0x2");
  EXPECT_FALSE(UnmarshalASN1(Bytes{0x53, 0x05, 0x01}, 1, 0x13).ok());
  EXPECT_FALSE(UnmarshalASN1(Bytes{}, 1, 0x13).ok());
  EXPECT_FALSE(UnmarshalASN1(Bytes{0x53, 0x80, 0x00, 0x00}, 1, 0x13).ok());
}

TEST(TlvTest, WriteElementShortestForms) {
  EXPECT_THAT(WriteElement(2, false, 0, Bytes{1}), ElementsAre(0x80, 0x01, 0x01));
  EXPECT_THAT(WriteElement(1, true, 0x49, Bytes{}), ElementsAre(0x7F, 0x49, 0x00));
  Bytes big(300, 0);
  Bytes out = WriteElement(2, true, 8, big);
  EXPECT_THAT(Bytes(out.begin(), out.begin() + 4), ElementsAre(0xA8, 0x82, 0x01, 0x2C));
}

TEST(TlvTest, DataObjectCommands) {
  auto get = GetDataCommand(0x5FC105);
  EXPECT_EQ(get.instruction, 0xCB);
  EXPECT_EQ(get.param1, 0x3F);
  EXPECT_EQ(get.param2, 0xFF);
  EXPECT_THAT(get.data, ElementsAre(0x5C, 0x03, 0x5F, 0xC1, 0x05));
  auto put = PutDataCommand(0x5FFF00, Bytes{0x80, 0x00});
  EXPECT_EQ(put.instruction, 0xDB);
  EXPECT_THAT(put.data, ElementsAre(0x5C, 0x03, 0x5F, 0xFF, 0x00, 0x53, 0x02, 0x80, 0x00));
}

}  // namespace
}  // namespace tq::fedcreds::piv
