#include "lib/gofmt/duration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tq::lib::gofmt {
namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

TEST(DurationString, AsGoPrintsIt) {
  struct Case {
    nanoseconds d;
    std::string_view want;
  };
  const Case cases[] = {
      {0ns, "0s"},
      {1ns, "1ns"},
      {999ns, "999ns"},
      {1us, "1µs"},
      {1500ns, "1.5µs"},
      {1ms + 1ns, "1.000001ms"},
      {100ms, "100ms"},
      {1500ms, "1.5s"},
      {20s, "20s"},
      {60s, "1m0s"},
      {61500ms, "1m1.5s"},
      {3600s, "1h0m0s"},
      {2h + 45min + 500ms, "2h45m0.5s"},
      {100h, "100h0m0s"},
      {-3s, "-3s"},
      {-1500ns, "-1.5µs"},
      {nanoseconds(std::numeric_limits<int64_t>::max()), "2562047h47m16.854775807s"},
      {nanoseconds(std::numeric_limits<int64_t>::min()), "-2562047h47m16.854775808s"},
  };
  for (const Case& c : cases) EXPECT_EQ(DurationString(c.d), c.want) << c.d.count();
}

TEST(DurationRound, HalvesAwayFromZero) {
  struct Case {
    nanoseconds d, m, round, truncate;
  };
  const Case cases[] = {
      {1400ms, 1s, 1s, 1s},
      {1500ms, 1s, 2s, 1s},
      {2500ms, 1s, 3s, 2s},
      {-1500ms, 1s, -2s, -1s},
      {-1400ms, 1s, -1s, -1s},
      {1900ms, 1s, 2s, 1s},
      {1234ms, 0s, 1234ms, 1234ms},
      {1234ms, -1s, 1234ms, 1234ms},
      {nanoseconds(std::numeric_limits<int64_t>::max()), 1h,
       nanoseconds(std::numeric_limits<int64_t>::max()), 2562047h},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundDuration(c.d, c.m), c.round) << c.d.count() << " by " << c.m.count();
    EXPECT_EQ(TruncateDuration(c.d, c.m), c.truncate) << c.d.count() << " by " << c.m.count();
  }
  EXPECT_EQ(DurationString(RoundDuration(65432ms, 1s)), "1m5s");
}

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
      {"-9223372036854775808ns", std::numeric_limits<int64_t>::min(), ""},
  };
  for (const Case& c : cases) {
    Parsed<nanoseconds> p = ParseDuration(c.in);
    EXPECT_EQ(p.error.value_or(""), c.error) << c.in;
    if (c.error.empty()) {
      EXPECT_EQ(p.value.count(), c.ns) << c.in;
    }
  }
}

}  // namespace
}  // namespace tq::lib::gofmt
