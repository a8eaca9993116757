#include "flags/keyvalue/flag_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tq::flags::keyvalue {
namespace {

std::string Show(const Pairs& pairs) {
  std::string out;
  for (const auto& [name, values] : pairs) {
    out += "[" + name;
    for (const auto& v : values) out += v ? "=" + *v : std::string("!");
    out += "]";
  }
  return out;
}

TEST(SplitCompositeTest, Table) {
  struct Case {
    std::string text, want, error;
  };
  std::vector<Case> cases = {
      {"name=boot,size=20", "[name=boot][size=20]", ""},
      {"zones=[a, b],name=x", "[zones=a, b][name=x]", ""},
      {"spec={name=a,ttl=5}", "[spec=name=a,ttl=5]", ""},
      {" name = x , size = 10 , ", "[name=x][size=10]", ""},
      {"enabled", "[enabled!]", ""},
      {"a=b=c", "[a=b=c]", ""},
      {"name=a[b]c", "[name=abc]", ""},
      {"tags=a,tags=b", "[tags=a=b]", ""},
      {"title=\"x\"", "[title=\"x\"]", ""},
      {"title=\"x,y\"", "[title=\"x][y\"!]", ""},
      {"", "", ""},
      {"   ", "", ""},
      {",", "", ""},
      {"a=1,,", "[a=1][!]", ""},
      {"a=[b", "", "there is open bracket '[' without matching close"},
      {"a]", "",
       "unexpected close bracket ']' at pos 1: there is no open bracket '[' before without "
       "matching close"},
      {"[[", "",
       "unexpected open bracket '[' at pos 1: there is another open bracket '[' before, without "
       "matching close"},
      {"a={b", "", "there is open bracket '{' without matching close"},
      {"a=[{b]", "", "there is open bracket '{' without matching close"},
      {"}", "",
       "unexpected close bracket '}' at pos 0: there is no open bracket '{' before without "
       "matching close"},
  };
  for (const Case& c : cases) {
    auto r = SplitComposite(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
      EXPECT_EQ(Show(r.value()), c.want) << c.text;
    } else {
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error().Text(), c.error) << c.text;
    }
  }
}

struct Props {
  std::string name;
  int64_t size = 0;
  int32_t small = 0;
  bool enabled = false;
  std::vector<std::string> tags{"default"};
  std::string single;
  std::optional<int64_t> wrapped = 7;
  double ratio = 0;
  std::chrono::nanoseconds wait{0};
  std::string blob;
  FlagSet fs;

  Props() {
    fs.StringVar(&name, "name", "", "Name.");
    fs.Int64Var(&size, "size", 0, "Size.");
    fs.Int32Var(&small, "small", 0, "Small.");
    fs.BoolVar(&enabled, "enabled", false, "Enabled.");
    fs.StringArrayVar(&tags, "tags", {"default"}, "Tags.");
    fs.StringSingleVar(&single, "single", "", "Single.");
    fs.Int64WrapperVar(&wrapped, "wrapped", 7, "Wrapped.");
    fs.Float64Var(&ratio, "ratio", 0, "Ratio.");
    fs.DurationVar(&wait, "wait", std::chrono::nanoseconds(0), "Wait.");
    fs.BytesBase64Var(&blob, "blob", "", "Blob.");
  }
};

TEST(FlagSetTest, ParseFillsProperties) {
  Props p;
  ASSERT_FALSE(p.fs.Parse(
      "name=boot,size=0x10,enabled,tags=[a, b],tags=c,wrapped=,ratio=1.5,wait=1m,blob=AQ=="));
  EXPECT_EQ(p.name, "boot");
  EXPECT_EQ(p.size, 16);
  EXPECT_TRUE(p.enabled);
  EXPECT_THAT(p.tags, ::testing::ElementsAre("a", "b", "c"));
  EXPECT_FALSE(p.wrapped.has_value());
  EXPECT_EQ(p.fs.Lookup("ratio")->value->String(), "1.5000");
  EXPECT_EQ(p.fs.Lookup("wait")->value->String(), "1m0s");
  EXPECT_EQ(p.blob, "\x01");
  EXPECT_TRUE(p.fs.Changed("name"));
  EXPECT_FALSE(p.fs.Changed("single"));
  EXPECT_FALSE(p.fs.Changed("nope"));
  EXPECT_EQ(p.fs.CountFlagsChanged({"name", "single", "size", "nope"}), 2);
  EXPECT_FALSE(p.fs.ExactlyOneFlagChanged({"name", "single"}));
}

TEST(FlagSetTest, ParseErrors) {
  struct Case {
    std::string text, error;
  };
  std::vector<Case> cases = {
      {"bogus=1", "unknown property 'bogus'"},
      {"a=1,,", "unknown property 'a'"},
      {"name=x,,", "unknown property ''"},
      {"enabled=maybe",
       "invalid argument \"maybe\" for \"enabled\" property: value should be 'true' or 'false', "
       "but not 'maybe'"},
      {"enabled=",
       "invalid argument \"\" for \"enabled\" property: value should be 'true' or 'false', but not "
       "''"},
      {"size", "invalid syntax for \"size\" property"},
      {"single=a,single=b",
       "invalid argument \"b\" for \"single\" property: only single value expected"},
      {"small=2147483648",
       "invalid argument \"2147483648\" for \"small\" property: strconv.ParseInt: parsing "
       "\"2147483648\": value out of range"},
      {"wrapped=0x10",
       "invalid argument \"0x10\" for \"wrapped\" property: strconv.ParseInt: parsing \"0x10\": "
       "invalid syntax"},
      {"name=[x", "there is open bracket '[' without matching close"},
  };
  for (const Case& c : cases) {
    Props p;
    lib::errors::Error err = p.fs.Parse(c.text);
    EXPECT_EQ(err.Text(), c.error) << c.text;
  }
}

TEST(FlagSetTest, RequiredHiddenAndUsage) {
  Props p;
  ASSERT_FALSE(p.fs.MarkRequired("name"));
  ASSERT_FALSE(p.fs.MarkHidden("blob"));
  EXPECT_EQ(p.fs.MarkHidden("nope").Text(), "flag \"nope\" does not exist");
  EXPECT_EQ(p.fs.Parse("").Text(), "required property 'name' is not set");
  EXPECT_EQ(p.fs.Parse("size=1").Text(), "required property 'name' is not set");
  EXPECT_FALSE(p.fs.Parse("name=a"));
  std::string usage = p.fs.Usage();
  EXPECT_THAT(usage, ::testing::StartsWith("name\tName. (required)\nsize\tSize.\n"));
  EXPECT_THAT(usage, ::testing::Not(::testing::HasSubstr("blob")));
  EXPECT_EQ(p.fs.ExactlyOneFlagChanged({"a", "b"}).Text(),
            "exactly one of 'a' or 'b' should be set");
  int visited = 0;
  p.fs.VisitAll([&](const Flag&) { ++visited; });
  EXPECT_EQ(visited, 10);  // hidden ones too
}

TEST(FlagSetTest, StringListFirstValueReplacesDefault) {
  Props p;
  ASSERT_FALSE(p.fs.Parse("tags="));
  EXPECT_THAT(p.tags, ::testing::ElementsAre(""));
  EXPECT_EQ(p.fs.Lookup("tags")->value->String(), "[]");
  ASSERT_FALSE(p.fs.Parse("tags=x"));  // a second Parse adds to the first
  EXPECT_THAT(p.tags, ::testing::ElementsAre("", "x"));
}

TEST(FlagSetDeathTest, RedefinedName) {
  FlagSet fs;
  std::string a;
  fs.StringVar(&a, "a", "", "");
  EXPECT_DEATH(fs.StringVar(&a, "a", "", ""), "flag 'a' in redefined");
}

}  // namespace
}  // namespace tq::flags::keyvalue
