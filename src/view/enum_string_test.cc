#include "view/enum_string.h"

#include <gtest/gtest.h>

#include "schema/pool.h"

namespace tq::view {
namespace {

const google::protobuf::EnumDescriptor* Action() {
  return schema::Pool()->FindEnumTypeByName("tarvon.rozuz.access.AccessBindingAction");
}

TEST(EnumStringTest, ReadsNamesDottedFormsAndNumbers) {
  struct {
    const char* raw;
    int want;  // -100: unchanged (null)
    const char* error;
  } cases[] = {
      {R"("add")", 1, ""},
      {R"("Add")", 1, ""},
      {R"("ADD")", 1, ""},
      {R"("tarvon.rozuz.access.AccessBindingAction.REMOVE")", 2, ""},
      {R"("tarvon.rozuz.access.remove")", 2, ""},
      {"7", 7, ""},
      {"-1", -1, ""},
      {"null", -100, ""},
      {R"("re-move")", 0,
       "enumwrap: unknown enum name \"re-move\" for tarvon.rozuz.access.AccessBindingAction"},
      {R"("")", 0, "enumwrap: unknown enum name \"\" for tarvon.rozuz.access.AccessBindingAction"},
      {R"("x.")", 0,
       "enumwrap: unknown enum name \"x.\" for tarvon.rozuz.access.AccessBindingAction"},
      {R"("1")", 0,
       "enumwrap: unknown enum name \"1\" for tarvon.rozuz.access.AccessBindingAction"},
      {R"(" add")", 0,
       "enumwrap: unknown enum name \" add\" for tarvon.rozuz.access.AccessBindingAction"},
      {"1.5", 0,
       "enumwrap: expected string or number, got 1.5: json: cannot unmarshal number 1.5 into Go "
       "value of type int32"},
      {"2147483648", 0,
       "enumwrap: expected string or number, got 2147483648: json: cannot unmarshal number "
       "2147483648 into Go value of type int32"},
      {"true", 0,
       "enumwrap: expected string or number, got true: json: cannot unmarshal bool into Go value "
       "of type int32"},
      {"{}", 0,
       "enumwrap: expected string or number, got {}: json: cannot unmarshal object into Go value "
       "of type int32"},
      {"[1]", 0,
       "enumwrap: expected string or number, got [1]: json: cannot unmarshal array into Go value "
       "of type int32"},
  };
  for (const auto& c : cases) {
    auto got = ParseEnumJson(Action(), c.raw);
    if (*c.error) {
      ASSERT_FALSE(got.ok()) << c.raw;
      EXPECT_EQ(got.error().Text(), c.error);
      continue;
    }
    ASSERT_TRUE(got.ok()) << c.raw << ": " << got.error();
    if (c.want == -100) {
      EXPECT_FALSE(got->has_value());
    } else {
      EXPECT_EQ(got->value(), c.want) << c.raw;
    }
  }
}

TEST(EnumStringTest, WritesNamesOrNumbers) {
  EXPECT_EQ(EnumJson(Action(), 0), R"("ACCESS_BINDING_ACTION_UNSPECIFIED")");
  EXPECT_EQ(EnumJson(Action(), 2), R"("REMOVE")");
  EXPECT_EQ(EnumJson(Action(), 7), "7");
  EXPECT_EQ(EnumText(Action(), 7), "7");
  EXPECT_EQ(EnumText(Action(), 1), "ADD");
}

TEST(EnumStringTest, Examples) {
  EXPECT_EQ(EnumExample(Action()), "ADD");
  EXPECT_EQ(EnumExampleVariants(Action()), "ACCESS_BINDING_ACTION_UNSPECIFIED | ADD | REMOVE");
  const auto* color = schema::Pool()->FindEnumTypeByName("tq.viewzoo.v1.Color");
  EXPECT_EQ(EnumExample(color), "BLUE");  // declaration order, not number order
  EXPECT_EQ(EnumExampleVariants(color), "COLOR_UNSPECIFIED | BLUE | RED");
  const auto* murky = schema::Pool()->FindEnumTypeByName("tq.viewzoo.v1.Murky");
  EXPECT_EQ(EnumExample(murky), "MURKY_UNKNOWN");
}

}  // namespace
}  // namespace tq::view
