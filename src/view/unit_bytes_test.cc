#include "view/unit_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tq::view {
namespace {

TEST(UnitBytesTest, SetReadsTheGrammarAndHoldsCanonicalText) {
  struct {
    const char* in;
    const char* held;  // or the error
  } cases[] = {
      {"1024KB", "1MB"},
      {"100 mb", "100MB"},
      {"1500", "1500B"},
      {"0", "0B"},
      {"15EB", "15EB"},
      {"10gb", "10GB"},
      {"10GB", "10GB"},
      {"3 kilobytes", "3KB"},
      {"7byte", "7B"},
      {"16EB",
       "unmarshal byte size text: strconv.UnmarshalText: parsing \"16EB\": value out of range"},
      {"18446744073709551616",
       "unmarshal byte size text: strconv.UnmarshalText: parsing \"18446744073709551616\": value "
       "out of range"},
      {"1.5GB",
       "unmarshal byte size text: strconv.UnmarshalText: parsing \"1.5GB\": invalid syntax"},
      {"-1", "unmarshal byte size text: strconv.UnmarshalText: parsing \"-1\": invalid syntax"},
      {" 5MB", "unmarshal byte size text: strconv.UnmarshalText: parsing \" 5MB\": invalid syntax"},
      {"5MiB", "unmarshal byte size text: strconv.UnmarshalText: parsing \"5MiB\": invalid syntax"},
      {"5bytes",
       "unmarshal byte size text: strconv.UnmarshalText: parsing \"5bytes\": invalid syntax"},
      {"1exabyte",
       "unmarshal byte size text: strconv.UnmarshalText: parsing \"1exabyte\": invalid syntax"},
      {"10Gb",
       "unmarshal byte size text: strconv.UnmarshalText: parsing \"10Gb\": unit with capital unit "
       "prefix and lower case unit (b) - bits, not bytes "},
  };
  for (const auto& c : cases) {
    UnitBytes u("kept");
    auto err = u.Set(c.in);
    if (err) {
      EXPECT_EQ(err.Text(), c.held) << c.in;
      EXPECT_EQ(u.String(), "kept");
    } else {
      EXPECT_EQ(u.String(), c.held) << c.in;
    }
  }
  UnitBytes big;
  ASSERT_FALSE(big.Set("15EB"));
  EXPECT_EQ(big.ToProto(), INT64_MAX);
  UnitBytes unset("1MB");
  ASSERT_FALSE(unset.Set(""));
  EXPECT_FALSE(unset.is_set());
  EXPECT_EQ(unset.String(), "");
  EXPECT_EQ(unset.ToProto(), 0);
  EXPECT_EQ(*unset.MarshalJson(), "null");
}

TEST(UnitBytesTest, ProtoAndHumanForms) {
  EXPECT_EQ(UnitBytes::FromProto(-5).String(), "0B");
  EXPECT_EQ(UnitBytes::FromProto(3072).String(), "3KB");
  EXPECT_EQ(UnitBytes::FromProto(1536).String(), "1536B");
  EXPECT_EQ(UnitBytes::FromProto(1LL << 60).String(), "1EB");
  EXPECT_EQ(UnitBytes("1MB").Human(), "1024.0 KB");
  EXPECT_EQ(UnitBytes("1025B").Human(), "1.0 KB");
  EXPECT_EQ(UnitBytes("1024B").Human(), "1024 B");
  EXPECT_EQ(UnitBytes("1572864").Human(), "1.5 MB");
  EXPECT_EQ(UnitBytes("abc").Human(), "abc");
  EXPECT_EQ(UnitBytes("abc").ToProto(), 0);
  EXPECT_EQ(UnitBytes().Human(), "");
  EXPECT_EQ(*UnitBytes("2KB").MarshalJson(), R"("2KB")");
}

TEST(UnitBytesTest, UnmarshalJson) {
  struct {
    const char* json;
    const char* held;  // or the error
  } cases[] = {
      {"2048", "2KB"},
      {"0", "0B"},
      {R"("100 mb")", "100 mb"},
      {"-1", "json: cannot unmarshal negative number -1 into Go value of type clitypes.UnitBytes"},
      {"1.5", "json: cannot unmarshal number 1.5 into Go value of type clitypes.UnitBytes"},
      {"true", "json: cannot unmarshal bool into Go value of type clitypes.UnitBytes"},
      {"[1]", "json: cannot unmarshal array into Go value of type clitypes.UnitBytes"},
      {"{}", "json: cannot unmarshal object into Go value of type clitypes.UnitBytes"},
      {"", "json: cannot unmarshal empty value into Go value of type clitypes.UnitBytes"},
      // Text the grammar refuses is an error here, never a silent 0 bytes.
      {R"("10 GiB")",
       "unmarshal byte size text: strconv.UnmarshalText: parsing \"10 GiB\": invalid syntax"},
  };
  for (const auto& c : cases) {
    UnitBytes u("kept");
    auto err = u.UnmarshalJson(c.json);
    if (err) {
      EXPECT_EQ(err.Text(), c.held) << c.json;
      EXPECT_EQ(u.String(), "kept");
    } else {
      EXPECT_EQ(u.String(), c.held) << c.json;
    }
  }
  UnitBytes u("1MB");
  ASSERT_FALSE(u.UnmarshalJson("null"));
  EXPECT_FALSE(u.is_set());
}

}  // namespace
}  // namespace tq::view
