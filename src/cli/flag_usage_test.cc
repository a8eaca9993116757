#include "cli/flag_usage.h"

#include <gtest/gtest.h>

#include "cli/flag_set.h"

namespace tq::cli {
namespace {

TEST(FlagUsages, ColumnsNamesImpliedValuesAndDefaults) {
  FlagSet set("test");
  set.SetSortFlags(false);
  set.StringVarP(nullptr, "name", "n", "", "the name");
  set.BoolVarP(nullptr, "verbose", "v", false, "talk");
  set.IntVarP(nullptr, "count", "c", 1, "how many");
  set.StringVarP(nullptr, "mode", "", "", "mode")->no_opt_def_val = "on";
  set.StringVarP(nullptr, "file", "", "", "read `path` from here");
  set.StringVarP(nullptr, "title", "", "a b", "title");
  set.BoolVarP(nullptr, "color", "", true, "colors");
  set.StringSliceVarP(nullptr, "tag", "", {}, "tags");
  set.StringSliceVarP(nullptr, "zone", "", {"a"}, "zones");
  set.BoolSliceVarP(nullptr, "bits", "", {}, "bits");
  set.Int64VarP(nullptr, "size", "", 0, "size");
  set.Float64VarP(nullptr, "ratio", "", 0, "ratio");
  set.DurationVarP(nullptr, "timeout", "", std::chrono::nanoseconds(0), "timeout");
  set.CountVarP(nullptr, "level", "l", "level");
  set.StringVarP(nullptr, "secret", "", "", "hidden");
  set.MarkHidden("secret");
  set.StringVarP(nullptr, "old", "o", "", "old");
  set.MarkDeprecated("old", "use --name");
  set.Lookup("old")->hidden = false;
  set.MarkShorthandDeprecated("old", "no -o");
  EXPECT_EQ(FlagUsagesWrapped(set, 0),
            "  -n, --name string          the name\n"
            "  -v, --verbose              talk\n"
            "  -c, --count int            how many (default 1)\n"
            "      --mode string[=\"on\"]   mode\n"
            "      --file path            read path from here\n"
            "      --title string         title (default \"a b\")\n"
            "      --color                colors (default true)\n"
            "      --tag strings          tags\n"
            "      --zone strings         zones (default [a])\n"
            "      --bits bools           bits (default [])\n"
            "      --size int             size\n"
            "      --ratio float          ratio\n"
            "      --timeout duration     timeout\n"
            "  -l, --level count          level\n"
            "      --old string           old (DEPRECATED: use --name)\n");
}

TEST(FlagUsages, SortedByDefaultAndMultiLineUsage) {
  FlagSet set("test");
  set.StringVarP(nullptr, "zeta", "", "", "last\nsecond line");
  set.StringVarP(nullptr, "alpha", "", "", "first");
  EXPECT_EQ(set.FlagUsages(),
            "      --alpha string   first\n"
            "      --zeta string    last\n"
            "                       second line\n");
}

TEST(FlagUsages, WrapsToWidth) {
  FlagSet set("test");
  set.StringVarP(nullptr, "name", "n", "", "one two three four five six seven eight nine ten");
  set.StringVarP(nullptr, "mode", "", "", "mode")->no_opt_def_val = "on";
  EXPECT_EQ(FlagUsagesWrapped(set, 60),
            "      --mode string[=\"on\"]   mode\n"
            "  -n, --name string          one two three four five\n"
            "                             six seven eight nine ten\n");
  // Too narrow beside the flags: the usage moves below, indented by 16.
  EXPECT_EQ(FlagUsagesWrapped(set, 45),
            "      --mode string[=\"on\"]   \n"
            "                mode\n"
            "  -n, --name string          \n"
            "                one two three four five\n"
            "                six seven eight nine ten\n");
}

TEST(UnquoteUsage, ValueNames) {
  FlagSet set("test");
  struct Case {
    Flag* flag;
    std::string_view name;
    std::string_view usage;
  };
  const Case cases[] = {
      {set.BoolVarP(nullptr, "b", "", false, "x"), "", "x"},
      {set.Float64VarP(nullptr, "f", "", 0, "x"), "float", "x"},
      {set.Float32VarP(nullptr, "g", "", 0, "x"), "float32", "x"},
      {set.Uint64VarP(nullptr, "u", "", 0, "x"), "uint", "x"},
      {set.IntSliceVarP(nullptr, "i", "", {}, "x"), "ints", "x"},
      {set.UintSliceVarP(nullptr, "j", "", {}, "x"), "uints", "x"},
      {set.StringArrayVarP(nullptr, "a", "", {}, "x"), "stringArray", "x"},
      {set.StringToStringVarP(nullptr, "m", "", {}, "x"), "stringToString", "x"},
      {set.StringVarP(nullptr, "q", "", "", "a `NAME` and `more`"), "NAME", "a NAME and `more`"},
      {set.StringVarP(nullptr, "r", "", "", "one ` quote"), "string", "one ` quote"},
  };
  for (const Case& c : cases) {
    auto [name, usage] = UnquoteUsage(*c.flag);
    EXPECT_EQ(name, c.name) << c.flag->name;
    EXPECT_EQ(usage, c.usage) << c.flag->name;
  }
}

}  // namespace
}  // namespace tq::cli
