#include "cli/go_duration.h"

#include <gtest/gtest.h>

namespace tq::cli {
namespace {

using std::chrono::nanoseconds;

TEST(ParseDuration, Forms) {
  struct Case {
    std::string_view in;
    int64_t ns;
    std::string_view error;
  };
  const Case cases[] = {
      {"0", 0, ""},
      {"1h30m", 5400000000000, ""},
      {"1.5s", 1500000000, ""},
      {"300ms", 300000000, ""},
      {"-2m3.5s", -123500000000, ""},
      {"+5ns", 5, ""},
      {"2us", 2000, ""},
      {"2\xC2\xB5s", 2000, ""},
      {".5h", 1800000000000, ""},
      {"", 0, "time: invalid duration \"\""},
      {"1", 0, "time: missing unit in duration \"1\""},
      {"1x", 0, "time: unknown unit \"x\" in duration \"1x\""},
      {"abc", 0, "time: invalid duration \"abc\""},
      {".s", 0, "time: invalid duration \".s\""},
      {"1\xC3\xA9", 0, "time: unknown unit \"\\xc3\\xa9\" in duration \"1\\xc3\\xa9\""},
      {"9223372036854775808ns", 0, "time: invalid duration \"9223372036854775808ns\""},
  };
  for (const Case& c : cases) {
    Parsed<nanoseconds> p = ParseDuration(c.in);
    EXPECT_EQ(p.error.value_or(""), c.error) << c.in;
    if (c.error.empty()) {
      EXPECT_EQ(p.value.count(), c.ns) << c.in;
    }
  }
}

TEST(FormatDuration, Forms) {
  struct Case {
    int64_t ns;
    std::string_view want;
  };
  const Case cases[] = {
      {0, "0s"},
      {1, "1ns"},
      {1500, "1.5\xC2\xB5s"},
      {300000000, "300ms"},
      {1500000000, "1.5s"},
      {5400000000000, "1h30m0s"},
      {-123500000000, "-2m3.5s"},
      {3600000000000, "1h0m0s"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDuration(nanoseconds(c.ns)), c.want) << c.ns;
}

}  // namespace
}  // namespace tq::cli
