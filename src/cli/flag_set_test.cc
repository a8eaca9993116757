#include "cli/flag_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>

namespace tq::cli {
namespace {

using Strings = std::vector<std::string>;

// A set with one flag of each parsing shape.
struct Flags {
  explicit Flags(bool allow_unknown = false, bool interspersed = true) : set("test") {
    set.StringVarP(&name, "name", "n", "", "the name");
    set.BoolVarP(&verbose, "verbose", "v", false, "talk");
    set.IntVarP(&count, "count", "c", 1, "how many");
    set.StringSliceVarP(&tags, "tag", "t", {}, "tags");
    set.StringVarP(&mode, "mode", "", "", "mode")->no_opt_def_val = "on";
    set.SetAllowUnknownFlags(allow_unknown);
    set.SetInterspersed(interspersed);
    set.SetOutput(&out);
  }
  // The parse result in one line: values, remaining words, or the error.
  std::string Run(const Strings& argv) {
    Error err = set.Parse(argv);
    if (!err.ok()) return "error: " + err.message();
    std::string r = "name=" + name + " v=" + (verbose ? "1" : "0") +
                    " count=" + std::to_string(count) + " mode=" + mode +
                    " tags=" + set.Lookup("tag")->value->String() + " args=[";
    for (size_t i = 0; i < set.Args().size(); ++i) r += (i ? " " : "") + set.Args()[i];
    return r + "]";
  }

  FlagSet set;
  std::string name, mode;
  bool verbose = false;
  int64_t count = 0;
  Strings tags;
  std::ostringstream out;
};

TEST(FlagSetParse, Table) {
  struct Case {
    Strings argv;
    std::string_view want;
  };
  const Case cases[] = {
      {{}, "name= v=0 count=1 mode= tags=[] args=[]"},
      {{"--name=x"}, "name=x v=0 count=1 mode= tags=[] args=[]"},
      {{"--name", "x"}, "name=x v=0 count=1 mode= tags=[] args=[]"},
      {{"--name", "--verbose"}, "name=--verbose v=0 count=1 mode= tags=[] args=[]"},
      {{"-n", "x"}, "name=x v=0 count=1 mode= tags=[] args=[]"},
      {{"-nx"}, "name=x v=0 count=1 mode= tags=[] args=[]"},
      {{"-n=x"}, "name=x v=0 count=1 mode= tags=[] args=[]"},
      {{"--name="}, "name= v=0 count=1 mode= tags=[] args=[]"},
      {{"-vn", "x"}, "name=x v=1 count=1 mode= tags=[] args=[]"},
      {{"-vnx"}, "name=x v=1 count=1 mode= tags=[] args=[]"},
      {{"-vc5"}, "name= v=1 count=5 mode= tags=[] args=[]"},
      {{"--count=3000000000"}, "name= v=0 count=3000000000 mode= tags=[] args=[]"},
      {{"--verbose"}, "name= v=1 count=1 mode= tags=[] args=[]"},
      {{"--verbose=false"}, "name= v=0 count=1 mode= tags=[] args=[]"},
      {{"--verbose", "false"}, "name= v=1 count=1 mode= tags=[] args=[false]"},
      {{"-v=false"}, "name= v=0 count=1 mode= tags=[] args=[]"},
      {{"--mode"}, "name= v=0 count=1 mode=on tags=[] args=[]"},
      {{"--mode", "off"}, "name= v=0 count=1 mode=on tags=[] args=[off]"},
      {{"--mode=off"}, "name= v=0 count=1 mode=off tags=[] args=[]"},
      {{"--tag", "a,b", "-t", "c"}, "name= v=0 count=1 mode= tags=[a,b,c] args=[]"},
      {{"a", "--count", "3", "b"}, "name= v=0 count=3 mode= tags=[] args=[a b]"},
      {{"-", "", "x"}, "name= v=0 count=1 mode= tags=[] args=[-  x]"},
      {{"a", "--", "--name", "x"}, "name= v=0 count=1 mode= tags=[] args=[a --name x]"},
      {{"--name", "x", "--name", "y"}, "name=y v=0 count=1 mode= tags=[] args=[]"},
      {{"--nope"}, "error: unknown flag: --nope"},
      {{"--nope=1"}, "error: unknown flag: --nope"},
      {{"-z"}, "error: unknown shorthand flag: 'z' in -z"},
      {{"-vz"}, "error: unknown shorthand flag: 'z' in -z"},
      {{"--name"}, "error: flag needs an argument: --name"},
      {{"-n"}, "error: flag needs an argument: 'n' in -n"},
      {{"-vn"}, "error: flag needs an argument: 'n' in -n"},
      {{"---name"}, "error: bad flag syntax: ---name"},
      {{"--=x"}, "error: bad flag syntax: --=x"},
      {{"--count=abc"},
       "error: invalid argument \"abc\" for \"-c, --count\" flag: strconv.ParseInt: parsing "
       "\"abc\": invalid syntax"},
      {{"--count=9223372036854775808"},
       "error: invalid argument \"9223372036854775808\" for \"-c, --count\" flag: "
       "strconv.ParseInt: parsing \"9223372036854775808\": value out of range"},
      {{"-c", ""},
       "error: invalid argument \"\" for \"-c, --count\" flag: strconv.ParseInt: parsing \"\": "
       "invalid syntax"},
      {{"--verbose=maybe"},
       "error: invalid argument \"maybe\" for \"-v, --verbose\" flag: strconv.ParseBool: "
       "parsing \"maybe\": invalid syntax"},
      {{"--tag", "a\"b"},
       "error: invalid argument \"a\\\"b\" for \"-t, --tag\" flag: parse error on line 1, "
       "column 2: bare \" in non-quoted-field"},
  };
  for (const Case& c : cases) {
    Flags f;
    EXPECT_EQ(f.Run(c.argv), c.want) << testing::PrintToString(c.argv);
  }
}

TEST(FlagSetParse, UnknownFlagsTolerated) {
  struct Case {
    Strings argv;
    std::string_view want;
  };
  const Case cases[] = {
      {{"--nope", "val", "pos"}, "args=[pos]"},
      {{"--nope=val", "pos"}, "args=[pos]"},
      {{"--nope", "-v", "pos"}, "args=[pos]"},
      {{"--nope", ""}, "args=[]"},
      {{"--nope"}, "args=[]"},
      {{"-z", "val", "pos"}, "args=[pos]"},
      {{"-z=val", "pos"}, "args=[pos]"},
      // Every letter of a group starts from the same following words, so a known last letter
      // keeps the word an unknown first letter would have taken.
      {{"-zv", "val"}, "args=[val]"},
      {{"pos", "--nope", "compute", "list"}, "args=[pos list]"},
  };
  for (const Case& c : cases) {
    Flags f(/*allow_unknown=*/true);
    std::string got = f.Run(c.argv);
    EXPECT_EQ(got.substr(got.find("args=")), c.want) << testing::PrintToString(c.argv);
  }
}

TEST(FlagSetParse, StopsAtFirstWordWhenNotInterspersed) {
  Flags f(/*allow_unknown=*/true, /*interspersed=*/false);
  EXPECT_EQ(f.Run({"--nope", "-v", "compute", "--name", "x"}),
            "name= v=1 count=1 mode= tags=[] args=[compute --name x]");
  EXPECT_EQ(f.set.ArgsLenAtDash(), -1);

  Flags g(false, false);
  EXPECT_EQ(g.Run({"-v", "--", "a", "-n"}), "name= v=1 count=1 mode= tags=[] args=[a -n]");
  EXPECT_EQ(g.set.ArgsLenAtDash(), 0);
}

TEST(FlagSetParse, CountsAndDurations) {
  struct Case {
    Strings argv;
    int64_t level;
    std::string_view wait;
  };
  const Case cases[] = {
      {{"-lll"}, 3, "0s"},
      {{"-l", "--level", "-l"}, 3, "0s"},
      {{"--level=5", "-l"}, 6, "0s"},
      {{"-lw", "1m30s"}, 1, "1m30s"},
      {{"--wait=250ms"}, 0, "250ms"},
  };
  for (const Case& c : cases) {
    FlagSet set("test");
    int64_t level = 0;
    std::chrono::nanoseconds wait{};
    set.CountVarP(&level, "level", "l", "verbosity");
    set.DurationVarP(&wait, "wait", "w", std::chrono::nanoseconds(0), "wait");
    ASSERT_TRUE(set.Parse(c.argv).ok()) << testing::PrintToString(c.argv);
    EXPECT_EQ(level, c.level) << testing::PrintToString(c.argv);
    EXPECT_EQ(set.Lookup("wait")->value->String(), c.wait);
  }
}

TEST(FlagSetParse, ChangedAndVisit) {
  Flags f;
  f.Run({"--count", "1", "-v"});
  EXPECT_TRUE(f.set.Changed("count"));  // given, even with the default value
  EXPECT_TRUE(f.set.Changed("verbose"));
  EXPECT_FALSE(f.set.Changed("name"));
  EXPECT_FALSE(f.set.Changed("nope"));
  Strings visited;
  f.set.Visit([&](Flag& flag) { visited.push_back(flag.name); });
  EXPECT_EQ(visited, (Strings{"count", "verbose"}));
  f.set.SetSortFlags(false);
  visited.clear();
  f.set.VisitAll([&](Flag& flag) { visited.push_back(flag.name); });
  EXPECT_EQ(visited, (Strings{"name", "verbose", "count", "tag", "mode"}));
}

TEST(FlagSetParse, DeprecationWarnings) {
  Flags f;
  ASSERT_TRUE(f.set.MarkDeprecated("name", "use --mode instead").ok());
  ASSERT_TRUE(f.set.MarkShorthandDeprecated("count", "use --count").ok());
  EXPECT_TRUE(f.set.Lookup("name")->hidden);
  f.Run({"--name", "x", "-c", "2"});
  EXPECT_EQ(f.out.str(),
            "Flag --name has been deprecated, use --mode instead\n"
            "Flag shorthand -c has been deprecated, use --count\n");
  // With a deprecated shorthand the failure names only the long form.
  Flags g;
  g.set.MarkShorthandDeprecated("count", "x");
  EXPECT_EQ(g.Run({"-c", "q"}),
            "error: invalid argument \"q\" for \"--count\" flag: strconv.ParseInt: parsing "
            "\"q\": invalid syntax");
}

TEST(FlagSetParse, UndefinedHelpAsksForHelp) {
  Flags f;
  Error err = f.set.Parse({"--help"});
  EXPECT_EQ(err.kind(), ErrorKind::kHelpRequested);
  EXPECT_TRUE(f.out.str().starts_with("Usage of test:\n"));
  Flags g;
  EXPECT_EQ(g.set.Parse({"-vh"}).kind(), ErrorKind::kHelpRequested);
}

TEST(FlagSet, MarksAndLookups) {
  Flags f;
  EXPECT_EQ(f.set.MarkHidden("nope").message(), "flag \"nope\" does not exist");
  EXPECT_EQ(f.set.MarkDeprecated("name", "").message(),
            "deprecated message for flag \"name\" must be set");
  EXPECT_EQ(f.set.SetAnnotation("nope", "k", {"v"}).message(), "no such flag -nope");
  ASSERT_TRUE(f.set.SetAnnotation("name", "k", {"v"}).ok());
  EXPECT_EQ(f.set.Lookup("name")->annotations.at("k"), Strings{"v"});
  EXPECT_EQ(f.set.ShorthandLookup("v")->name, "verbose");
  EXPECT_EQ(f.set.ShorthandLookup("q"), nullptr);
  EXPECT_EQ(f.set.Set("nope", "1").message(), "no such flag -nope");

  f.Run({"-c", "4", "-t", "a,b"});
  EXPECT_EQ(f.set.GetInt("count").value, 4);
  f.Run({"-c", "-9223372036854775808"});
  EXPECT_EQ(f.set.GetInt("count").value, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(f.set.GetStringSlice("tag").value, (Strings{"a", "b"}));
  EXPECT_EQ(f.set.GetBool("name").error.value_or(""),
            "trying to get bool value of flag of type string");
  EXPECT_EQ(f.set.GetString("nope").error.value_or(""), "flag accessed but not defined: nope");
}

TEST(FlagSet, NormalizedNames) {
  Flags f;
  f.set.SetNormalizeFunc([](std::string_view n) {
    std::string s(n);
    for (char& c : s) {
      if (c == '_') c = '-';
    }
    return s;
  });
  f.set.StringVarP(nullptr, "folder-id", "", "", "folder");
  EXPECT_EQ(f.set.Parse({"--folder_id", "b1"}).message(), "");
  EXPECT_TRUE(f.set.Changed("folder_id"));
  EXPECT_EQ(f.set.Lookup("folder-id")->value->String(), "b1");
}

// Mistakes in the code that defines flags stop the process as a panic does: exit code 2.
TEST(FlagSetDeathTest, DefinitionMistakesPanic) {
  struct Case {
    std::function<void(FlagSet&)> act;
    std::string_view want;
  };
  const Case cases[] = {
      {[](FlagSet& s) { s.BoolVarP(nullptr, "name", "", false, ""); },
       "panic: test flag redefined: name"},
      {[](FlagSet& s) { s.BoolVarP(nullptr, "other", "v", false, ""); },
       "panic: unable to redefine 'v' shorthand in \"test\" flagset: it's already used for "
       "\"verbose\" flag"},
      {[](FlagSet& s) { s.BoolVarP(nullptr, "other", "ab", false, ""); },
       "panic: \"ab\" shorthand is more than one ASCII character"},
      {[](FlagSet& s) { s.ShorthandLookup("ab"); },
       "panic: can not look up shorthand which is more than one ASCII character: \"ab\""},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          Flags f;
          c.act(f.set);
        },
        testing::ExitedWithCode(2), std::string(c.want));
  }
}

}  // namespace
}  // namespace tq::cli
