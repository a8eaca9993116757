#include "lib/semver/semver.h"

#include <gtest/gtest.h>

namespace tq::lib::semver {
namespace {

TEST(Parse, StrictAcceptsAndPrintsCanonically) {
  struct Case {
    std::string_view in;
    uint64_t major, minor, patch;
    std::string_view text;
  };
  const Case cases[] = {
      {"1.52.0", 1, 52, 0, "1.52.0"},
      {"0.0.0", 0, 0, 0, "0.0.0"},
      {"1.53.0-rc1", 1, 53, 0, "1.53.0-rc1"},
      {"1.0.0-alpha.1.x-y", 1, 0, 0, "1.0.0-alpha.1.x-y"},
      {"1.2.3+a.b", 1, 2, 3, "1.2.3+a.b"},
      {"1.2.3-a+b-c", 1, 2, 3, "1.2.3-a+b-c"},
      {"18446744073709551615.0.0", 18446744073709551615u, 0, 0, "18446744073709551615.0.0"},
  };
  for (const Case& c : cases) {
    auto v = Parse(c.in);
    ASSERT_TRUE(v.ok()) << c.in << ": " << v.error();
    EXPECT_EQ(v->major, c.major) << c.in;
    EXPECT_EQ(v->minor, c.minor) << c.in;
    EXPECT_EQ(v->patch, c.patch) << c.in;
    EXPECT_EQ(v->String(), c.text);
  }
}

TEST(Parse, StrictRejects) {
  struct Case {
    std::string_view in;
    std::string_view error;
  };
  const Case cases[] = {
      {"", "Version string empty"},
      {"1.2", "No Major.Minor.Patch elements found"},
      {"v1.2.3", R"(Invalid character(s) found in major number "v1")"},
      {" 1.2.3", R"(Invalid character(s) found in major number " 1")"},
      {"01.2.3", R"(Major number must not contain leading zeroes "01")"},
      {"1.02.3", R"(Minor number must not contain leading zeroes "02")"},
      {"1.2.03", R"(Patch number must not contain leading zeroes "03")"},
      {"1.2.3.4", R"(Invalid character(s) found in patch number "3.4")"},
      {"1..3", R"(strconv.ParseUint: parsing "": invalid syntax)"},
      {"1.2.3-", "Prerelease is empty"},
      {"1.2.3-a..b", "Prerelease is empty"},
      {"1.2.3-01", R"(Numeric PreRelease version must not contain leading zeroes "01")"},
      {"1.2.3-a_b", R"(Invalid character(s) found in prerelease "a_b")"},
      {"1.2.3+", "Build meta data is empty"},
      {"1.2.3+a_b", R"(Invalid character(s) found in build meta data "a_b")"},
      {"1.2.3 ", R"(Invalid character(s) found in patch number "3 ")"},
      {"18446744073709551616.0.0",
       R"(strconv.ParseUint: parsing "18446744073709551616": value out of range)"},
  };
  for (const Case& c : cases) {
    auto v = Parse(c.in);
    ASSERT_FALSE(v.ok()) << c.in;
    EXPECT_EQ(v.error().Text(), c.error) << c.in;
  }
}

TEST(Compare, Precedence) {
  // Ascending, as semver 2.0.0 orders its example.
  const char* ordered[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                           "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                           "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                           "1.1.0",       "2.0.0"};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    Version a = *Parse(ordered[i]);
    Version b = *Parse(ordered[i + 1]);
    EXPECT_LT(a, b) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_EQ(b.Compare(a), 1);
  }
  EXPECT_EQ(*Parse("1.2.3+x"), *Parse("1.2.3+y"));  // build is ignored
  EXPECT_EQ(Parse("1.52.0")->Compare(*Parse("1.52.0")), 0);
}

TEST(ParseLenient, Forms) {
  struct Case {
    std::string_view in;
    bool ok;
    std::string_view text;
  };
  const Case cases[] = {
      {"v1", true, "1.0.0"},
      {"1.2", true, "1.2.0"},
      {"v1-alpha", true, "1.0.0-alpha"},
      {"v2.3.4-rc.1+b5", true, "2.3.4-rc.1+b5"},
      {"01.2", true, "1.2.0"},
      {"v", false, ""},
      {"latest", false, ""},
      {"v1beta1", false, ""},
      {"1.", false, ""},
      {"1.x", false, ""},
      {"1.2.3.4", false, ""},
      {"V1", false, ""},
      {"1-", false, ""},
      {"1-01", false, ""},
      {"1+", false, ""},
      {"1-a..b", false, ""},
  };
  for (const Case& c : cases) {
    auto v = ParseLenient(c.in);
    EXPECT_EQ(v.ok(), c.ok) << c.in;
    if (v.ok()) {
      EXPECT_EQ(v->String(), c.text) << c.in;
    }
  }
}

TEST(IsVersion, CommandTreeWords) {
  struct Case {
    std::string_view word;
    bool is;
  };
  const Case cases[] = {
      {"v0", true},   {"v1", true},       {"v2", true},      {"v1alpha", true},
      {"1.2", true},  {"v1beta1", false}, {"alpha", false},  {"latest", false},
      {"vpc", false}, {"", false},        {"valpha", false}, {"v1.2alpha", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsVersion(c.word), c.is) << c.word;
}

}  // namespace
}  // namespace tq::lib::semver
