#include "lib/yaml/resolve.h"

#include <gtest/gtest.h>

namespace tq::lib::yaml {
namespace {

TEST(Resolve, TypesOfPlainScalars) {
  struct Case {
    std::string_view text;
    ResolvedType type;
  };
  using T = ResolvedType;
  const Case cases[] = {
      // null, bool, merge: only the listed spellings
      {"", T::kNull},
      {"~", T::kNull},
      {"null", T::kNull},
      {"Null", T::kNull},
      {"NULL", T::kNull},
      {"nULL", T::kString},
      {"true", T::kBool},
      {"True", T::kBool},
      {"TRUE", T::kBool},
      {"false", T::kBool},
      {"tRue", T::kString},
      {"yes", T::kString},
      {"no", T::kString},
      {"on", T::kString},
      {"off", T::kString},
      {"y", T::kString},
      {"n", T::kString},
      {"<<", T::kMerge},
      // integers: base prefixes, signs, underscores anywhere, 64-bit limits
      {"0", T::kInt},
      {"123", T::kInt},
      {"-1", T::kInt},
      {"+1", T::kInt},
      {"0x1F", T::kInt},
      {"0X1f", T::kInt},
      {"-0x1F", T::kInt},
      {"0o17", T::kInt},
      {"0b101", T::kInt},
      {"-0b101", T::kInt},
      {"0777", T::kInt},
      {"1_000", T::kInt},
      {"1__0_", T::kInt},
      {"-_1", T::kInt},
      {"_1", T::kString},
      {"9223372036854775807", T::kInt},
      {"-9223372036854775808", T::kInt},
      {"18446744073709551615", T::kInt},
      {"0x", T::kString},
      {"0b2", T::kString},
      {"0x10000000000000000", T::kString},
      // floats: the reader's float syntax, finite only
      {"08", T::kFloat},
      {"-9223372036854775809", T::kFloat},
      {"18446744073709551616", T::kFloat},
      {"1e3", T::kFloat},
      {"1E3", T::kFloat},
      {"0.5", T::kFloat},
      {".5", T::kFloat},
      {"+.5", T::kFloat},
      {"1.", T::kFloat},
      {"-1.5e-3", T::kFloat},
      {"1e400", T::kString},
      {"1e-400", T::kFloat},
      {".5_0", T::kFloat},
      {"._5", T::kString},
      {".", T::kString},
      {".e5", T::kString},
      {".inf", T::kFloat},
      {".Inf", T::kFloat},
      {".INF", T::kFloat},
      {"+.inf", T::kFloat},
      {"-.Inf", T::kFloat},
      {".nan", T::kFloat},
      {".NaN", T::kFloat},
      {".NAN", T::kFloat},
      {".nAn", T::kString},
      {"NaN", T::kString},
      {"Infinity", T::kString},
      {"-Infinity", T::kString},
      {"1e", T::kString},
      {"1.2.3", T::kString},
      // timestamps
      {"2001-12-14", T::kTimestamp},
      {"2001-1-2", T::kTimestamp},
      {"2024-02-29", T::kTimestamp},
      {"2023-02-29", T::kString},
      {"2024-13-01", T::kString},
      {"2024-00-01", T::kString},
      {"2024-01-02T03:04:05Z", T::kTimestamp},
      {"2001-12-14t21:59:43.10-05:00", T::kTimestamp},
      {"2001-12-14T21:59:43,5+01:00", T::kTimestamp},
      {"2001-12-14 21:59:43.10", T::kTimestamp},
      {"2001-12-14   1:2:3", T::kTimestamp},
      {"2001-12-14T21:59:43", T::kString},
      {"2001-12-14 21:59:43Z", T::kString},
      {"2001-12-14T24:00:00Z", T::kString},
      {"2001-12-14T21:59:43+0500", T::kString},
      {"2001-12-14T21:59:43z", T::kString},
      {"12001-12-14", T::kString},
      {"2001-12-14x", T::kString},
      // the rest
      {"abc", T::kString},
      {"-", T::kString},
      {"12:30", T::kString},
      {"1 2", T::kString},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Resolve(c.text), c.type) << '"' << c.text << '"';
  }
}

TEST(Resolve, OldFormsQuotedForOtherReaders) {
  for (std::string_view s : {"y", "Y", "yes", "Yes", "YES", "on", "On", "ON", "n", "N", "no", "No",
                             "NO", "off", "Off", "OFF"}) {
    EXPECT_TRUE(IsOldBool(s)) << s;
  }
  for (std::string_view s : {"yES", "true", "", "o"}) EXPECT_FALSE(IsOldBool(s)) << s;

  for (std::string_view s : {"1:30", "-190:20:30.15", "+1_0:5", "1:5:59.", "0:00"}) {
    EXPECT_TRUE(IsBase60Float(s)) << s;
  }
  for (std::string_view s : {"1:60", "1:", ":30", "a:30", "1:567", "1:30x", "1"}) {
    EXPECT_FALSE(IsBase60Float(s)) << s;
  }
}

}  // namespace
}  // namespace tq::lib::yaml
