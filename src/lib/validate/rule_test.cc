#include "lib/validate/rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tq::lib::validate {
namespace {

RangeRule MustParse(RuleOption option, NumberKind kind, std::string_view text) {
  std::string error;
  std::optional<RangeRule> rule = RangeRule::Parse(option, kind, text, &error);
  EXPECT_TRUE(rule.has_value()) << text << ": " << error;
  return rule ? *rule : *RangeRule::Parse(option, NumberKind::kInteger, "0", &error);
}

TEST(RangeRule, MessagesOfEveryFormAndOption) {
  struct Case {
    RuleOption option;
    NumberKind kind;
    const char* text;
    const char* message;
  };
  using O = RuleOption;
  using K = NumberKind;
  const Case cases[] = {
      {O::kValue, K::kInteger, "0-1000", "Value must be in the range of 0 to 1000"},
      {O::kValue, K::kInteger, "-1-100", "Value must be in the range of -1 to 100"},
      {O::kValue, K::kInteger, "-5--1", "Value must be in the range of -5 to -1"},
      {O::kValue, K::kInteger, "1048576-549755813888",
       "Value must be in the range of 1048576 to 549755813888"},
      {O::kValue, K::kInteger, "<=1000", "Value must be less than or equal to 1000"},
      {O::kValue, K::kInteger, "<5", "Value must be less than 5"},
      {O::kValue, K::kInteger, ">=0", "Value must be greater than or equal to 0"},
      {O::kValue, K::kInteger, ">=-1", "Value must be greater than or equal to -1"},
      {O::kValue, K::kInteger, ">0", "Value must be greater than 0"},
      {O::kValue, K::kInteger, "7", "Value must be equal to 7"},
      {O::kValue, K::kInteger, "0,6,7,8", "Value must be one of {0, 6, 7, 8}"},
      {O::kValue, K::kInteger, "1,5,10", "Value must be one of {1, 5, 10}"},
      {O::kValue, K::kFloat, "0.0-1.0", "Value must be in the range of 0 to 1"},
      {O::kValue, K::kFloat, "1.5-2.0", "Value must be in the range of 1.5 to 2"},
      {O::kValue, K::kFloat, "0.0-10000000000.0", "Value must be in the range of 0 to 10000000000"},
      {O::kValue, K::kFloat, "0-9223372036854775807",
       "Value must be in the range of 0 to 9223372036854776000"},
      {O::kValue, K::kFloat, "0.25-10000", "Value must be in the range of 0.25 to 10000"},
      {O::kValue, K::kDuration, "1m-10m", "Value must be in the range of 60s to 600s"},
      {O::kValue, K::kDuration, "<=12h", "Value must be less than or equal to 43200s"},
      {O::kValue, K::kDuration, "5m-8760h", "Value must be in the range of 300s to 3.1536e+07s"},
      {O::kValue, K::kDuration, "0s-4291660800s",
       "Value must be in the range of 0s to 4.2916608e+09s"},
      {O::kValue, K::kDuration, "15m-168h", "Value must be in the range of 900s to 604800s"},
      {O::kValue, K::kDuration, ">=24h", "Value must be greater than or equal to 86400s"},
      {O::kValue, K::kTimestamp, "19700101T000000.000000000-21051231T235959.999999999",
       "Value must be in the range of 0 nanos to 4291747199999999999 nanos"},
      {O::kLength, K::kInteger, "1-63", "Length must be in the range of 1 to 63"},
      {O::kLength, K::kInteger, "<=64", "Length must be less than or equal to 64"},
      {O::kLength, K::kInteger, "<256", "Length must be less than 256"},
      {O::kLength, K::kInteger, ">=6", "Length must be greater than or equal to 6"},
      {O::kLength, K::kInteger, ">0", "Length must be greater than 0"},
      {O::kLength, K::kInteger, "20", "Length must be equal to 20"},
      {O::kSize, K::kInteger, "1-100", "Number of elements must be in the range of 1 to 100"},
      {O::kSize, K::kInteger, "<=64", "Number of elements must be less than or equal to 64"},
      {O::kSize, K::kInteger, "<128", "Number of elements must be less than 128"},
      {O::kSize, K::kInteger, ">=1", "Number of elements must be greater than or equal to 1"},
      {O::kSize, K::kInteger, ">0", "Number of elements must be greater than 0"},
      {O::kSize, K::kInteger, "1", "Number of elements must be equal to 1"},
      {O::kBytes, K::kInteger, "<=1048576", "Size in bytes must be less than or equal to 1048576"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MustParse(c.option, c.kind, c.text).message(), c.message) << c.text;
  }
}

TEST(RangeRule, BoundsAreInclusiveWhereTheFormSaysSo) {
  struct Case {
    const char* text;
    int64_t value;
    bool holds;
  };
  const Case cases[] = {
      {"0-1000", -1, false},
      {"0-1000", 0, true},
      {"0-1000", 1000, true},
      {"0-1000", 1001, false},
      {"0-1000", 4294967296, false},
      {"-1-100", -1, true},
      {"-1-100", -2, false},
      {"<=10", 10, true},
      {"<=10", 11, false},
      {"<=10", -50, true},
      {"<5", 4, true},
      {"<5", 5, false},
      {">=-1", -1, true},
      {">=-1", -2, false},
      {">0", 0, false},
      {">0", 1, true},
      {"7", 7, true},
      {"7", 8, false},
      {"0,6,7,8", 6, true},
      {"0,6,7,8", 5, false},
  };
  for (const Case& c : cases) {
    RangeRule r = MustParse(RuleOption::kValue, NumberKind::kInteger, c.text);
    EXPECT_EQ(r.Holds(static_cast<__int128>(c.value)), c.holds) << c.text << " " << c.value;
  }
}

TEST(RangeRule, DoublesLetNaNPassEveryBound) {
  RangeRule r = MustParse(RuleOption::kValue, NumberKind::kFloat, "0-9223372036854775807");
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(r.Holds(-1.0));
  EXPECT_TRUE(r.Holds(0.0));
  EXPECT_TRUE(r.Holds(-0.0));
  EXPECT_TRUE(r.Holds(9223372036854775808.0));
  EXPECT_TRUE(r.Holds(std::nan("")));
  EXPECT_FALSE(r.Holds(inf));
  EXPECT_FALSE(r.Holds(-inf));
  for (const char* text : {"<=1.5", "<1.5", ">=1.5", ">1.5", "1.5"}) {
    EXPECT_TRUE(MustParse(RuleOption::kValue, NumberKind::kFloat, text).Holds(std::nan("")))
        << text;
  }
}

TEST(RangeRule, TimestampBoundsAreExactNanoseconds) {
  RangeRule r = MustParse(RuleOption::kValue, NumberKind::kTimestamp,
                          "19700101T000000.000000000-21051231T235959.999999999");
  const __int128 last = static_cast<__int128>(4291747199) * 1000000000 + 999999999;
  EXPECT_TRUE(r.Holds(static_cast<__int128>(0)));
  EXPECT_FALSE(r.Holds(static_cast<__int128>(-1)));
  EXPECT_TRUE(r.Holds(last));
  EXPECT_FALSE(r.Holds(last + 1));
  // Year 2300 does not fit 64-bit nanoseconds; it still lies above the range.
  const __int128 y2300 = static_cast<__int128>(10413792000) * 1000000000;
  EXPECT_FALSE(r.Holds(y2300));
}

TEST(RangeRule, RejectsTextsThatAreNoRule) {
  struct Case {
    RuleOption option;
    NumberKind kind;
    const char* text;
  };
  using O = RuleOption;
  using K = NumberKind;
  const Case cases[] = {
      {O::kLength, K::kInteger, ""},
      {O::kLength, K::kInteger, "abc"},
      {O::kLength, K::kInteger, "<="},
      {O::kLength, K::kInteger, "1-"},
      {O::kLength, K::kInteger, "5-1"},
      {O::kLength, K::kInteger, "1,2"},
      {O::kSize, K::kInteger, "1.5"},
      {O::kLength, K::kFloat, "1-2"},
      {O::kValue, K::kInteger, "99999999999999999999"},
      {O::kValue, K::kFloat, "inf"},
      {O::kValue, K::kFloat, "nan"},
      {O::kValue, K::kDuration, "5"},
      {O::kValue, K::kDuration, "5d"},
      {O::kValue, K::kTimestamp, "19700101T"},
      {O::kValue, K::kTimestamp, "19701301T000000.000000000"},
      {O::kValue, K::kTimestamp, "19700230T000000.000000000"},
      {O::kValue, K::kTimestamp, "19700101T240000.000000000"},
      {O::kValue, K::kTimestamp, "22990101T000000.000000000"},  // beyond 64-bit nanoseconds
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(RangeRule::Parse(c.option, c.kind, c.text, &error).has_value()) << c.text;
    EXPECT_FALSE(error.empty()) << c.text;
  }
}

}  // namespace
}  // namespace tq::lib::validate
