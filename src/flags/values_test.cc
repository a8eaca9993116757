#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "cli/flag_set.h"
#include "flags/bytes_value.h"
#include "flags/enum_value.h"
#include "flags/stringmap/stringmap.h"
#include "flags/time_value.h"
#include "framework/command.h"
#include "schema/pool.h"

namespace tq::flags {
namespace {

TEST(BytesValueTest, Forms) {
  struct Case {
    std::string text;
    std::string bytes;  // when ok
    std::string error;
  };
  std::vector<Case> cases = {
      {"AQID", "\x01\x02\x03", ""},
      {"1,2,3", "\x01\x02\x03", ""},
      {"1 , 2", "\x01\x02", ""},
      {"", "", ""},
      {"-_8=", "\xfb\xff", ""},
      {"!!!!", "", "not valid base64 and not a uint-list: illegal base64 data at input byte 0"},
      {"1,256", "",
       "invalid byte value \"256\" in uint-list: strconv.ParseUint: parsing \"256\": value out of "
       "range"},
  };
  for (const Case& c : cases) {
    BytesValue v(nullptr);
    cli::Error err = v.Set(c.text);
    EXPECT_EQ(err.message(), c.error) << c.text;
    if (c.error.empty()) {
      EXPECT_EQ(v.bytes(), c.bytes) << c.text;
      EXPECT_TRUE(v.is_set());
    } else {
      EXPECT_FALSE(v.is_set());
    }
  }
  // A single byte cannot be a list: without a comma the text is base64.
  BytesValue seven(nullptr);
  EXPECT_THAT(seven.Set("7").message(),
              ::testing::StartsWith("not valid base64 and not a uint-list: illegal base64 data"));
  BytesValue v(nullptr);
  EXPECT_EQ(v.String(), "");
  ASSERT_TRUE(v.Set("1,2,3").ok());
  EXPECT_EQ(v.String(), "AQID");
}

TEST(EnumValueTest, NamesAndHelp) {
  auto* type = schema::Pool()->FindEnumTypeByName("tq.flagszoo.v1.DiskType");
  ASSERT_NE(type, nullptr);
  EnumValue v(type, nullptr, 0);
  EXPECT_EQ(v.String(), "");
  EXPECT_EQ(v.Type(), "enum");
  // Number order, not declaration order; the unspecified value is hidden.
  EXPECT_THAT(v.CompletionValues(), ::testing::ElementsAre("network-hdd", "network-ssd"));
  EXPECT_EQ(v.ValuesSuffix(), " Possible Values: 'network-hdd', 'network-ssd'");
  for (const char* text : {"network-ssd", "NETWORK_SSD", "Network_Ssd", "network_ssd"}) {
    ASSERT_TRUE(v.Set(text).ok()) << text;
    EXPECT_EQ(v.number(), 2) << text;
    EXPECT_EQ(v.String(), "network-ssd");
  }
  cli::Error err = v.Set("ssd");
  EXPECT_EQ(err.message(),
            "Unexpected enum value, possible values: ['network-hdd', 'network-ssd'].\n"
            "Any case and underscores are allowed.");
  EXPECT_EQ(v.number(), 2);  // unchanged
  ASSERT_TRUE(v.Set("").ok());
  EXPECT_TRUE(v.cleared());
  EXPECT_EQ(v.number(), 0);
  ASSERT_TRUE(v.Set("disk-type-unspecified").ok());
  EXPECT_FALSE(v.cleared());
}

TEST(TimeValueTest, Layouts) {
  TimeValue tod(TimeValue::Layout::kTimeOfDay);
  EXPECT_EQ(tod.String(), "");
  ASSERT_TRUE(tod.Set("23:59:58").ok());
  EXPECT_EQ(tod.seconds(), 23 * 3600 + 59 * 60 + 58);
  EXPECT_EQ(tod.String(), "23:59:58");
  EXPECT_FALSE(tod.Set("24:00:00").ok());
  EXPECT_FALSE(tod.Set("10:20").ok());

  TimeValue ts(TimeValue::Layout::kRfc3339);
  ASSERT_TRUE(ts.Set("1970-01-01T03:00:00+03:00").ok());
  EXPECT_EQ(ts.seconds(), 0);
  ASSERT_TRUE(ts.Set("1969-12-31T23:59:59.5Z").ok());
  EXPECT_EQ(ts.seconds(), -1);
  EXPECT_EQ(ts.nanos(), 500000000);
  EXPECT_EQ(ts.String(), "1969-12-31T23:59:59.5Z");
}

TEST(UnitBytesValueTest, ValidatedWhenRead) {
  UnitBytesValue v{view::UnitBytes()};
  ASSERT_TRUE(v.Set("1024").ok());
  EXPECT_EQ(v.String(), "1KB");
  EXPECT_EQ(v.Set("lots").message(), "Invalid bytes value \"lots\". Example: 100MB");
  EXPECT_EQ(v.String(), "1KB");
  ASSERT_TRUE(v.Set("").ok());
  EXPECT_FALSE(v.unit_bytes().is_set());
}

// Whatever kind refuses the value, the error that reaches the user names the flag.
TEST(RefusedValuesTest, NameTheirFlag) {
  cli::FlagSet fs("test");
  int64_t cores = 0;
  std::chrono::nanoseconds grace{0};
  std::map<std::string, std::string> labels;
  fs.IntVarP(&cores, "cores", "", 0, "");
  fs.DurationVarP(&grace, "grace-period", "", grace, "");
  stringmap::Var(&fs, &labels, "labels", "");
  fs.Var(std::make_shared<UnitBytesValue>(view::UnitBytes()), "memory", "");
  fs.Var(std::make_shared<BytesValue>(nullptr), "payload", "");
  fs.Var(std::make_shared<Base64Value>(nullptr, ""), "key", "");
  fs.VarPF(std::make_shared<EnumValue>(schema::Pool()->FindEnumTypeByName("tq.flagszoo.v1.DiskType"),
                                       nullptr, 0),
           "disk-type", "d", "");
  fs.Var(std::make_shared<TimeValue>(TimeValue::Layout::kRfc3339), "since", "");
  struct Case {
    std::vector<std::string> argv;
    std::string want;
  };
  const Case cases[] = {
      {{"--cores", "abc"},
       R"(invalid argument "abc" for "--cores" flag: strconv.ParseInt: parsing "abc": invalid )"
       "syntax"},
      {{"--grace-period", "5x"},
       R"(invalid argument "5x" for "--grace-period" flag: time: unknown unit "x" in duration "5x")"},
      {{"--labels", "a"}, R"(invalid argument "a" for "--labels" flag: invalid key-value pair 'a')"},
      {{"--memory", "12X"},
       R"(invalid argument "12X" for "--memory" flag: Invalid bytes value "12X". Example: 100MB)"},
      {{"--payload", "!!!!"},
       R"(invalid argument "!!!!" for "--payload" flag: not valid base64 and not a uint-list: )"
       "illegal base64 data at input byte 0"},
      {{"--key=!!!!"},
       R"(invalid argument "!!!!" for "--key" flag: illegal base64 data at input byte 0)"},
      {{"-d", "bogus"},
       "invalid argument \"bogus\" for \"-d, --disk-type\" flag: Unexpected enum value, possible "
       "values: ['network-hdd', 'network-ssd'].\nAny case and underscores are allowed."},
      {{"--since", "soon"},
       "invalid argument \"soon\" for \"--since\" flag: invalid time format `soon` must be one "
       "of: `2006-01-02T15:04:05Z07:00`"},
  };
  for (const Case& c : cases) {
    cli::Error err = fs.Parse(c.argv);
    ASSERT_FALSE(err.ok()) << c.argv[0];
    EXPECT_EQ(err.kind(), cli::ErrorKind::kFlag) << c.argv[0];
    EXPECT_EQ(framework::FromCliError(err).Text(), c.want) << c.argv[0];
  }
}

}  // namespace
}  // namespace tq::flags
