#include "lib/gofmt/time_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace tq::lib::gofmt {
namespace {

using std::chrono::nanoseconds;

// 2026-12-16 19:27:23.048215 UTC, a Wednesday, day 350 of the year.
const WallTime kT(nanoseconds(1797449243LL * 1'000'000'000 + 48'215'000));

TEST(FormatTime, Layouts) {
  const ZonedTime utc = InUtc(kT);
  const ZonedTime msk{kT, 3 * 3600, "MSK"};
  const ZonedTime west{kT, -7 * 3600, ""};
  struct Case {
    const ZonedTime* t;
    std::string_view layout;
    std::string_view want;
  };
  const Case cases[] = {
      {&utc, kRfc3339, "2026-12-16T19:27:23Z"},
      {&utc, kRfc3339Nano, "2026-12-16T19:27:23.048215Z"},
      {&msk, kRfc3339, "2026-12-16T22:27:23+03:00"},
      {&west, kRfc3339, "2026-12-16T12:27:23-07:00"},
      {&msk, "2006-01-02 15:04:05.999999 -0700 MST", "2026-12-16 22:27:23.048215 +0300 MSK"},
      {&west, "2006-01-02 15:04:05 -0700 MST", "2026-12-16 12:27:23 -0700 -0700"},
      {&msk, "15:04:05.000000", "22:27:23.048215"},
      {&msk, "2006-01-02T15-04-05.000", "2026-12-16T22-27-23.048"},
      {&utc, "2006-01-02T15:04:05.999999Z0700", "2026-12-16T19:27:23.048215Z"},
      {&msk, "2006-01-02T15:04:05.999999Z0700", "2026-12-16T22:27:23.048215+0300"},
      {&msk, "Mon Jan _2 15:04:05 2006", "Wed Dec 16 22:27:23 2026"},
      {&msk, "Monday, 02-Jan-06 15:04:05 MST", "Wednesday, 16-Dec-26 22:27:23 MSK"},
      {&msk, "January 2, 2006 3:04PM", "December 16, 2026 10:27PM"},
      {&utc, "03:04:05pm", "07:27:23pm"},
      {&utc, "002 __2 1/2", "350 350 12/16"},
      {&utc, "05,000 05.9 05.0000000000", "23,048 23 23.048215000"},
      {&west, "-07 Z07 -07:00:00 Z070000", "-07 -07 -07:00:00 -070000"},
      // Words that only begin like elements stay literal.
      {&utc, "Janet Monty", "Janet Monty"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTime(*c.t, c.layout), c.want) << c.layout;
}

TEST(FormatTime, ZeroFractionAndEarlyDates) {
  const ZonedTime whole = InUtc(WallTime(nanoseconds(0)));
  EXPECT_EQ(FormatTime(whole, kRfc3339Nano), "1970-01-01T00:00:00Z");
  EXPECT_EQ(FormatTime(whole, "15:04:05.000"), "00:00:00.000");
  const ZonedTime before = InUtc(WallTime(nanoseconds(-1)));
  EXPECT_EQ(FormatTime(before, kRfc3339Nano), "1969-12-31T23:59:59.999999999Z");
}

// Every int64 reading is an instant; the earliest one is what the zero time of
// the clock holds, so logs format it.
TEST(FormatTime, EveryInt64Instant) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr std::string_view kLayout = "2006-01-02T15:04:05.000000000Z07:00 Mon 002";
  struct Case {
    int64_t ns;
    int offset_seconds;
    std::string_view want;
  };
  const Case cases[] = {
      {kMin, 0, "1677-09-21T00:12:43.145224192Z Tue 264"},
      {kMin + 1, 0, "1677-09-21T00:12:43.145224193Z Tue 264"},
      {kMin, -12 * 3600, "1677-09-20T12:12:43.145224192-12:00 Mon 263"},
      {kMin, 14 * 3600, "1677-09-21T14:12:43.145224192+14:00 Tue 264"},
      {-1'000'000'000, 0, "1969-12-31T23:59:59.000000000Z Wed 365"},
      {kMax, 0, "2262-04-11T23:47:16.854775807Z Fri 101"},
      {kMax, 14 * 3600, "2262-04-12T13:47:16.854775807+14:00 Sat 102"},
      {kMax - 1, -12 * 3600, "2262-04-11T11:47:16.854775806-12:00 Fri 101"},
  };
  for (const Case& c : cases) {
    const ZonedTime t{WallTime(nanoseconds(c.ns)), c.offset_seconds, ""};
    EXPECT_EQ(FormatTime(t, kLayout), c.want) << c.ns;
  }
  // The local zone of those instants formats too.
  EXPECT_EQ(FormatTime(InLocal(WallTime(nanoseconds(kMin))), ".000000000"), ".145224192");
  EXPECT_EQ(FormatTime(InLocal(WallTime(nanoseconds(kMax))), ".000000000"), ".854775807");
}

TEST(FormatTime, LocalZoneFollowsTz) {
  const char* old = std::getenv("TZ");
  std::string saved = old != nullptr ? old : "";
  setenv("TZ", "UTC-3", 1);  // POSIX sign: three hours east
  tzset();
  const ZonedTime local = InLocal(kT);
  EXPECT_EQ(local.offset_seconds, 3 * 3600);
  EXPECT_EQ(FormatTime(local, kRfc3339), "2026-12-16T22:27:23+03:00");
  if (old != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(ParseRfc3339, Accepts) {
  struct Case {
    std::string_view in;
    WallTime instant;
    int offset;
  };
  const Case cases[] = {
      {"2026-12-16T19:27:23Z", WallTime(nanoseconds(1797449243LL * 1'000'000'000)), 0},
      {"2026-12-16T22:27:23+03:00", WallTime(nanoseconds(1797449243LL * 1'000'000'000)), 10800},
      {"2026-12-16T19:27:23.048215Z", kT, 0},
      {"2026-12-16T12:27:23.048215-07:00", kT, -25200},
      // Digits beyond nanoseconds are dropped.
      {"2026-12-16T19:27:23.0482150009Z", kT, 0},
  };
  for (const Case& c : cases) {
    ZonedTime t;
    std::string error;
    ASSERT_TRUE(ParseRfc3339(c.in, &t, &error)) << c.in << ": " << error;
    EXPECT_EQ(t.instant, c.instant) << c.in;
    EXPECT_EQ(t.offset_seconds, c.offset) << c.in;
  }
  ZonedTime t;
  std::string error;
  ASSERT_TRUE(ParseRfc3339("2026-12-16T19:27:23Z", &t, &error));
  EXPECT_EQ(t.zone_name, "UTC");
}

TEST(ParseRfc3339, RejectsWithGoTexts) {
  struct Case {
    std::string_view in;
    std::string_view error;
  };
  const Case cases[] = {
      {"", R"(parsing time "" as "2006-01-02T15:04:05Z07:00": cannot parse "" as "2006")"},
      {"2026-13-01T00:00:00Z", R"(parsing time "2026-13-01T00:00:00Z": month out of range)"},
      {"2026-02-29T00:00:00Z", R"(parsing time "2026-02-29T00:00:00Z": day out of range)"},
      {"2026-12-16T25:00:00Z", R"(parsing time "2026-12-16T25:00:00Z": hour out of range)"},
      {"2026-12-16 19:27:23Z",
       R"(parsing time "2026-12-16 19:27:23Z" as "2006-01-02T15:04:05Z07:00": cannot parse " 19:27:23Z" as "T")"},
      {"2026-12-16T19:27:23",
       R"(parsing time "2026-12-16T19:27:23" as "2006-01-02T15:04:05Z07:00": cannot parse "" as "Z07:00")"},
      {"2026-12-16T19:27:23Zjunk",
       R"(parsing time "2026-12-16T19:27:23Zjunk": extra text: "junk")"},
      {"2026-1-16T19:27:23Z",
       R"(parsing time "2026-1-16T19:27:23Z" as "2006-01-02T15:04:05Z07:00": cannot parse "1-16T19:27:23Z" as "01")"},
      {"2026-12-16T19:27:23+3:00",
       R"(parsing time "2026-12-16T19:27:23+3:00" as "2006-01-02T15:04:05Z07:00": cannot parse "+3:00" as "Z07:00")"},
      {"\xff",
       R"(parsing time "\xff" as "2006-01-02T15:04:05Z07:00": cannot parse "\xff" as "2006")"},
  };
  for (const Case& c : cases) {
    ZonedTime t;
    std::string error;
    EXPECT_FALSE(ParseRfc3339(c.in, &t, &error)) << c.in;
    EXPECT_EQ(error, c.error) << c.in;
  }
}

TEST(ParseRfc3339, RoundTripsFormat) {
  ZonedTime t;
  std::string error;
  ASSERT_TRUE(ParseRfc3339(FormatTime(InUtc(kT), kRfc3339Nano), &t, &error)) << error;
  EXPECT_EQ(t.instant, kT);
}

}  // namespace
}  // namespace tq::lib::gofmt
