#include "lib/gofmt/strconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tq::lib::gofmt {
namespace {

TEST(ParseInt, SyntaxRangeAndBases) {
  struct Case {
    std::string_view in;
    int bits;
    int64_t want;
    std::string_view error;  // empty: success
  };
  const Case cases[] = {
      {"42", 64, 42, ""},
      {"-42", 64, -42, ""},
      {"+7", 64, 7, ""},
      {"0x1F", 64, 31, ""},
      {"0o17", 64, 15, ""},
      {"017", 64, 15, ""},
      {"0b101", 64, 5, ""},
      {"1_000", 64, 1000, ""},
      {"0", 64, 0, ""},
      {"abc", 64, 0, "strconv.ParseInt: parsing \"abc\": invalid syntax"},
      {"", 64, 0, "strconv.ParseInt: parsing \"\": invalid syntax"},
      {"-", 64, 0, "strconv.ParseInt: parsing \"-\": invalid syntax"},
      {"1__0", 64, 0, "strconv.ParseInt: parsing \"1__0\": invalid syntax"},
      {"_1", 64, 0, "strconv.ParseInt: parsing \"_1\": invalid syntax"},
      {"0x", 64, 0, "strconv.ParseInt: parsing \"0x\": invalid syntax"},
      {"08", 64, 0, "strconv.ParseInt: parsing \"08\": invalid syntax"},
      {"2147483648", 32, 2147483647,
       "strconv.ParseInt: parsing \"2147483648\": value out of range"},
      {"-2147483648", 32, -2147483648LL, ""},
      {"-2147483649", 32, -2147483648LL,
       "strconv.ParseInt: parsing \"-2147483649\": value out of range"},
      {"9223372036854775807", 64, 9223372036854775807LL, ""},
      {"99999999999999999999", 64, 9223372036854775807LL,
       "strconv.ParseInt: parsing \"99999999999999999999\": value out of range"},
  };
  for (const Case& c : cases) {
    Parsed<int64_t> p = ParseInt(c.in, 0, c.bits);
    EXPECT_EQ(p.value, c.want) << c.in;
    EXPECT_EQ(p.error.value_or(""), c.error) << c.in;
  }
}

TEST(ParseUint, AndAtoi) {
  EXPECT_EQ(ParseUint("-1", 0, 64).error.value_or(""),
            "strconv.ParseUint: parsing \"-1\": invalid syntax");
  EXPECT_EQ(ParseUint("256", 0, 8).error.value_or(""),
            "strconv.ParseUint: parsing \"256\": value out of range");
  EXPECT_EQ(ParseUint("255", 0, 8).value, 255u);
  EXPECT_EQ(Atoi("0x10").error.value_or(""), "strconv.Atoi: parsing \"0x10\": invalid syntax");
  EXPECT_EQ(Atoi("-12").value, -12);
  // Go's int is 64 bits wide here.
  EXPECT_EQ(Atoi("3000000000").value, 3000000000);
  EXPECT_EQ(Atoi("-9223372036854775808").value, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Atoi("9223372036854775808").error.value_or(""),
            "strconv.Atoi: parsing \"9223372036854775808\": value out of range");
  EXPECT_EQ(ParseUint("18446744073709551615", 10, 0).value, 18446744073709551615u);
  EXPECT_EQ(ParseUint("18446744073709551616", 10, 0).error.value_or(""),
            "strconv.ParseUint: parsing \"18446744073709551616\": value out of range");
}

TEST(ParseFloat, Forms) {
  struct Case {
    std::string_view in;
    double want;
    bool ok;
  };
  const Case cases[] = {
      {"1.5", 1.5, true},      {"-2", -2, true},
      {".5", 0.5, true},       {"5.", 5, true},
      {"1e3", 1000, true},     {"1E-2", 0.01, true},
      {"0x1p4", 16, true},     {"1_000.5", 1000.5, true},
      {"inf", INFINITY, true}, {"-Infinity", -INFINITY, true},
      {"x", 0, false},         {"1e", 0, false},
      {"0x1", 0, false},       {"", 0, false},
      {"1.5.2", 0, false},     {"+nan", 0, false},
  };
  for (const Case& c : cases) {
    Parsed<double> p = ParseFloat(c.in, 64);
    EXPECT_EQ(p.ok(), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(p.value, c.want) << c.in;
    }
  }
  EXPECT_TRUE(std::isnan(ParseFloat("NaN", 64).value));
  EXPECT_EQ(ParseFloat("x", 64).error.value_or(""),
            "strconv.ParseFloat: parsing \"x\": invalid syntax");
  EXPECT_EQ(ParseFloat("1e400", 64).error.value_or(""),
            "strconv.ParseFloat: parsing \"1e400\": value out of range");
  EXPECT_EQ(ParseFloat("1e39", 32).error.value_or(""),
            "strconv.ParseFloat: parsing \"1e39\": value out of range");
}

TEST(ParseBool, AcceptedWords) {
  for (const char* t : {"1", "t", "T", "TRUE", "true", "True"}) EXPECT_TRUE(ParseBool(t).value);
  for (const char* f : {"0", "f", "F", "FALSE", "false", "False"}) {
    Parsed<bool> p = ParseBool(f);
    EXPECT_TRUE(p.ok() && !p.value) << f;
  }
  EXPECT_EQ(ParseBool("yes").error.value_or(""),
            "strconv.ParseBool: parsing \"yes\": invalid syntax");
}

}  // namespace
}  // namespace tq::lib::gofmt
