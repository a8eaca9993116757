#include "reqbuild/legacyflags/checks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lib/errors/client_error.h"

namespace tq::reqbuild::legacyflags {
namespace {

// A flag set where exactly `given` were changed.
FlagSet Given(std::set<std::string> given) {
  return FlagSet([given](std::string_view name) { return given.count(std::string(name)) > 0; });
}

std::string Text(const lib::errors::Error& err) {
  if (!err) return "";
  EXPECT_NE(lib::errors::As<lib::errors::ClientError>(err), nullptr) << err.Text();
  return err.Text();
}

TEST(FormatFlagSequenceTest, Table) {
  EXPECT_EQ(FormatFlagSequence("or", {}), "");
  EXPECT_EQ(FormatFlagSequence("or", {"a"}), "'--a'");
  EXPECT_EQ(FormatFlagSequence("and", {"a", "b"}), "'--a' and '--b'");
  EXPECT_EQ(FormatFlagSequence("or", {"a", "b", "c"}), "'--a', '--b' or '--c'");
}

TEST(FlagChecksTest, Table) {
  const FlagList abc = {"a", "b", "c"};
  struct Case {
    std::set<std::string> given;
    const char* must_a;
    const char* max_one;
    const char* exactly_one;
    const char* all;
  } cases[] = {
      {{},
       "flag 'a' should be set",
       "",
       "exactly one of '--a', '--b' or '--c' should be set, but nothing is set",
       "all of '--a', '--b' and '--c' should be set, but nothing is set"},
      {{"b"},
       "flag 'a' should be set",
       "",
       "",
       "all of '--a', '--b' and '--c' should be set, but only 'b' is set"},
      {{"a", "c"},
       "",
       "maximum one of '--a', '--b' or '--c' should be set",
       "exactly one of '--a', '--b' or '--c' should be set, but '--a' and '--c' are set",
       "all of '--a', '--b' and '--c' should be set, but '--a' and '--c' are set"},
      {{"b", "c"},
       "flag 'a' should be set",
       "maximum one of '--a', '--b' or '--c' should be set",
       "exactly one of '--a', '--b' or '--c' should be set, but '--b' and '--c' are set",
       "all of '--a', '--b' and '--c' should be set, but '--b' and '--c' are set"},
      {{"a", "b", "c", "d"},
       "",
       "maximum one of '--a', '--b' or '--c' should be set",
       "exactly one of '--a', '--b' or '--c' should be set, but '--a', '--b' and '--c' are set",
       ""},
  };
  for (const Case& c : cases) {
    FlagSet fs = Given(c.given);
    SCOPED_TRACE(c.given.size());
    EXPECT_EQ(Text(FlagMustBeChanged(fs, "a")), c.must_a);
    EXPECT_EQ(Text(MaxOneFlagChanged(fs, abc)), c.max_one);
    EXPECT_EQ(Text(ExactlyOneFlagChanged(fs, abc)), c.exactly_one);
    EXPECT_EQ(Text(AllFlagsChanged(fs, abc)), c.all);
  }
  EXPECT_FALSE(AllFlagsChanged(Given({}), {}));
  EXPECT_EQ(CountFlagsChanged(Given({"a", "c"}), abc), 2);
  EXPECT_EQ(Changed(Given({"c", "a"}), abc), (FlagList{"a", "c"}));
}

TEST(GroupChecksTest, AllModeWithNothingGiven) {
  const GroupList groups = {
      {"package-bucket-name", "package-object-name"}, {"source-path"}, {"source-version-id"}};
  EXPECT_EQ(Text(ExactlyOneGroupChanged(Given({}), true, groups)),
            "exactly one of the following conditions must be met: all of "
            "'--package-bucket-name' and '--package-object-name' should be set, '--source-path' "
            "should be set, '--source-version-id' should be set");
  EXPECT_EQ(Text(MaxOneGroupChanged(Given({}), true, groups)), "");
}

TEST(GroupChecksTest, Table) {
  const GroupList xy_z = {{"x", "y"}, {}, {"z"}};
  struct Case {
    bool all_mode;
    std::set<std::string> given;
    const char* exactly_one;
    const char* max_one;
  } cases[] = {
      // A partly given group in all-mode: touched, not met.
      {true,
       {"x"},
       "exactly one of the following conditions must be met: all of '--x' and '--y' should be "
       "set, '--z' should be set",
       ""},
      {false, {"x"}, "", ""},
      {true, {"x", "y"}, "", ""},
      {false, {"z"}, "", ""},
      {false,
       {"x", "z"},
       "exactly one of the following conditions must be met: any of '--x' and '--y' should be "
       "set, '--z' should be set",
       "max one of the following conditions must be met: any of '--x' and '--y' should be set, "
       "'--z' should be set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.all_mode << " " << c.given.size());
    EXPECT_EQ(Text(ExactlyOneGroupChanged(Given(c.given), c.all_mode, xy_z)), c.exactly_one);
    EXPECT_EQ(Text(MaxOneGroupChanged(Given(c.given), c.all_mode, xy_z)), c.max_one);
  }
}

TEST(GroupChecksTest, OneMessageStandsAlone) {
  EXPECT_EQ(Text(ExactlyOneGroupChanged(Given({}), true, {{"a", "b"}, {}})),
            "all of '--a' and '--b' should be set");
  EXPECT_EQ(Text(ExactlyOneGroupChanged(Given({}), false, {{"only"}})), "'--only' should be set");
  EXPECT_FALSE(MaxOneGroupChanged(Given({"a"}), false, {{}, {}}));
}

TEST(FlagSetTest, AdaptsTheParsersSets) {
  cli::FlagSet fs("t");
  std::string a, b;
  fs.StringVarP(&a, "a", "", "", "A.");
  fs.StringVarP(&b, "b", "", "", "B.");
  ASSERT_TRUE(fs.Parse({"--a="}).ok());
  // Given with an empty value still counts.
  EXPECT_FALSE(ExactlyOneFlagChanged(fs, {"a", "b"}));
  EXPECT_FALSE(FlagSet(fs).Changed("unknown"));

  flags::keyvalue::FlagSet kv;
  kv.StringVar(&a, "name", "", "Name.");
  ASSERT_FALSE(kv.Parse("name=x"));
  EXPECT_EQ(Text(FlagMustBeChanged(kv, "size")), "flag 'size' should be set");
  EXPECT_FALSE(FlagMustBeChanged(kv, "name"));
}

}  // namespace
}  // namespace tq::reqbuild::legacyflags
