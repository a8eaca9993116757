#include "flags/stringmap/stringmap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tq::flags::stringmap {
namespace {

using Map = std::map<std::string, std::string>;

TEST(StringMapTest, OccurrencesMerge) {
  struct Case {
    std::vector<std::string> args;
    Map want;
    std::string error;
  };
  std::vector<Case> cases = {
      {{"--labels", "a=1", "--labels", "b=2,a=3"}, {{"a", "3"}, {"b", "2"}}, ""},
      {{"--labels", ""}, {}, ""},
      {{"--labels", "\"a=x,y\",b=2"}, {{"a", "x,y"}, {"b", "2"}}, ""},
      {{"--labels", " k=v,e="}, {{" k", "v"}, {"e", ""}}, ""},
      {{"--labels", "a"},
       {},
       "invalid argument \"a\" for \"--labels\" flag: invalid key-value pair 'a'"},
      {{"--labels", "a=\"x"},
       {},
       "invalid argument \"a=\\\"x\" for \"--labels\" flag: parse error on line 1, column 3: bare "
       "\" "
       "in non-quoted-field"},
  };
  for (const Case& c : cases) {
    Map target{{"old", "1"}};
    cli::FlagSet fs("test");
    Var(&fs, &target, "labels", "Labels.");
    EXPECT_TRUE(target.empty());
    cli::Error err = fs.Parse(c.args);
    EXPECT_EQ(err.message(), c.error) << ::testing::PrintToString(c.args);
    if (c.error.empty()) {
      EXPECT_EQ(target, c.want) << ::testing::PrintToString(c.args);
      EXPECT_TRUE(fs.Changed("labels"));
    }
    EXPECT_EQ(fs.Lookup("labels")->value->Type(), "key=value[,key=value...]");
  }
}

TEST(StringMapTest, StringIsSortedCsv) {
  Map target;
  StringMapValue v(&target);
  EXPECT_EQ(v.String(), "");
  target = {{"b", "x,y"}, {"a", "1"}};
  EXPECT_EQ(v.String(), "a=1,\"b=x,y\"");
}

}  // namespace
}  // namespace tq::flags::stringmap
