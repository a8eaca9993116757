#include "lib/gofmt/sprintf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tq::lib::gofmt {
namespace {

using namespace std::chrono_literals;

TEST(Sprintf, Strings) {
  EXPECT_EQ(Sprintf("%s", "x"), "x");
  EXPECT_EQ(Sprintf("%v|%s", std::string("a"), std::string_view("b")), "a|b");
  EXPECT_EQ(Sprintf("%5s|%-5s|", "ab", "ab"), "   ab|ab   |");
  EXPECT_EQ(Sprintf("%.2s|%5.1s|", "привет", "abc"), "пр|    a|");
  EXPECT_EQ(Sprintf("%-8s|", "й"), "й       |");  // width counts runes
  EXPECT_EQ(Sprintf("%q", "a\"b\n"), R"("a\"b\n")");
  EXPECT_EQ(Sprintf("%+q", "☺"), R"("\u263a")");
  EXPECT_EQ(Sprintf("%#q", "help"), "`help`");
  EXPECT_EQ(Sprintf("%#q", "a`b"), R"("a`b")");
  EXPECT_EQ(Sprintf("%#v", "x"), R"("x")");
  EXPECT_EQ(Sprintf("%x|% x|%#x|% #X", "hi", "hi", "hi", "hi"), "6869|68 69|0x6869|0X68 0X69");
  EXPECT_EQ(Sprintf("%5s|", ""), "     |");
}

TEST(Sprintf, StringLists) {
  const std::vector<std::string> words{"a", "b c"};
  const std::vector<std::string> none;
  EXPECT_EQ(Sprintf("%v", words), "[a b c]");
  EXPECT_EQ(Sprintf("%q", words), R"(["a" "b c"])");
  EXPECT_EQ(Sprintf("Unknown help topic %#q\n", std::vector<std::string>{"nope"}),
            "Unknown help topic [`nope`]\n");
  EXPECT_EQ(Sprintf("%#v", words), R"([]string{"a", "b c"})");
  EXPECT_EQ(Sprintf("%v", none), "[]");
  EXPECT_EQ(Sprintf("%T", words), "[]string");
}

TEST(Sprintf, Integers) {
  EXPECT_EQ(Sprintf("%d items", 3), "3 items");
  EXPECT_EQ(Sprintf("%v", 123456789), "123456789");
  EXPECT_EQ(Sprintf("%05d|%-5d|%5d", -42, 7, 7), "-0042|7    |    7");
  EXPECT_EQ(Sprintf("%02d:%02d", 5, 45), "05:45");
  EXPECT_EQ(Sprintf("%+d|% d|%+d", 5, 5, -5), "+5| 5|-5");
  EXPECT_EQ(Sprintf("%x %X %o %#o %#x %b %O", 255, 255, 8, 8, 255, 5, 8),
            "ff FF 10 010 0xff 101 0o10");
  EXPECT_EQ(Sprintf("%08X|%08x|%04x", 0xABCu, 0xABCu, 10), "00000ABC|00000abc|000a");
  EXPECT_EQ(Sprintf("%x", -255), "-ff");
  EXPECT_EQ(Sprintf("%.0d|%5.0d|%.3d", 0, 0, 7), "|     |007");
  EXPECT_EQ(Sprintf("%#v|%#v", 255u, 255), "0xff|255");
  EXPECT_EQ(Sprintf("%d", std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(Sprintf("%d", std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(Sprintf("%c|%q|%U|%#U", 'A', 'x', char32_t{0x263A}, char32_t{0x263A}),
            "A|'x'|U+263A|U+263A '☺'");
  EXPECT_EQ(Sprintf("%c", char32_t{0x110000}), "\xEF\xBF\xBD");
  // A rune's %q ignores the # flag.
  EXPECT_EQ(Sprintf("%#q|%#q", 'x', '\t'), R"('x'|'\t')");
}

TEST(Sprintf, Floats) {
  struct Case {
    std::string_view format;
    double v;
    std::string_view want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"%v", 2500000, "2.5e+06"},
      {"%v", 1e21, "1e+21"},
      {"%v", 1e-05, "1e-05"},
      {"%v", 0.0001, "0.0001"},
      {"%v", 123456789, "1.23456789e+08"},
      {"%v", 1.0 / 3, "0.3333333333333333"},
      {"%g", 100000, "100000"},
      {"%.1f", 42, "42.0"},
      {"%.2f", 1.005, "1.00"},
      {"%f", 1, "1.000000"},
      {"%e", 1234.5678, "1.234568e+03"},
      {"%E", 1234.5678, "1.234568E+03"},
      {"%8.3f|", 3.14159, "   3.142|"},
      {"%-8.3f|", 3.14159, "3.142   |"},
      {"%08.3f", -3.14159, "-003.142"},
      {"%+.2e", 12345, "+1.23e+04"},
      {"% .1f", 2, " 2.0"},
      {"%#g", 1, "1.00000"},
      {"%#.3g", 2.5, "2.50"},
      {"%v", std::nan(""), "NaN"},
      {"%+f", std::nan(""), "+NaN"},
      {"%f", inf, "+Inf"},
      {"%v", -inf, "-Inf"},
      {"%06v", -inf, "  -Inf"},
      {"%.3v", 3.14159, "3.14"},
      {"%x", 1.5, "0x1.8p+00"},
      {"%b", 1, "4503599627370496p-52"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sprintf(c.format, c.v), c.want) << c.format << " " << c.v;
  EXPECT_EQ(Sprintf("%v", 0.1f), "0.1");
  EXPECT_EQ(Sprintf("%T|%T", 0.1f, 0.1), "float32|float64");
}

TEST(Sprintf, BoolsDurationsAndStringers) {
  EXPECT_EQ(Sprintf("%t %v", true, false), "true false");
  EXPECT_EQ(Sprintf("%v|%s|%d", 60s, 100ms, 1s), "1m0s|100ms|1000000000");
  EXPECT_EQ(Sprintf("%q", 1500ns), R"("1.5µs")");
  EXPECT_EQ(Sprintf("%T", 1s), "time.Duration");
  EXPECT_EQ(
      Sprintf("%v %T", Stringer{"shown", "*deps.Container"}, Stringer{"x", "*deps.Container"}),
      "shown *deps.Container");
  EXPECT_EQ(Sprintf("%d", Stringer{"shown", "my.Type"}), "%!d(my.Type=shown)");
}

TEST(Sprintf, ArgumentIndexes) {
  EXPECT_EQ(Sprintf("%[1]s and %[1]s", "x"), "x and x");
  EXPECT_EQ(Sprintf("%[2]d %[1]d", 1, 2), "2 1");
  EXPECT_EQ(Sprintf("%[2]d %d", 1, 2, 3), "2 3");
  EXPECT_EQ(Sprintf("%[3]d", 1), "%!d(BADINDEX)");
  EXPECT_EQ(Sprintf("%[0]d", 1), "%!d(BADINDEX)");
  EXPECT_EQ(Sprintf("Make sure that you pass valid %[1]s flag or set it to the active profile\n"
                    "Set property using: tq config set %[1]s\n",
                    "folder-id"),
            "Make sure that you pass valid folder-id flag or set it to the active profile\n"
            "Set property using: tq config set folder-id\n");
  EXPECT_EQ(Sprintf("%*d|%-*d|%.*f", 5, 42, 4, 7, 2, 3.14159), "   42|7   |3.14");
  EXPECT_EQ(Sprintf("%*d", "x", 1), "%!(BADWIDTH)1");
}

TEST(Sprintf, BadFormatsAsGo) {
  EXPECT_EQ(Sprintf("%d", "x"), "%!d(string=x)");
  EXPECT_EQ(Sprintf("%s"), "%!s(MISSING)");
  EXPECT_EQ(Sprintf("%s", "a", 1), "a%!(EXTRA int=1)");
  EXPECT_EQ(Sprintf("x", "a", nullptr), "x%!(EXTRA string=a, <nil>)");
  EXPECT_EQ(Sprintf("100%"), "100%!(NOVERB)");
  EXPECT_EQ(Sprintf("%%|%5%"), "%|%");
  EXPECT_EQ(Sprintf("%z", 1), "%!z(int=1)");
  EXPECT_EQ(Sprintf("%s|%v|%T", nullptr, nullptr, nullptr), "%!s(<nil>)|<nil>|<nil>");
  EXPECT_EQ(Sprintf("%w", "x"), "%!w(string=x)");
  EXPECT_EQ(Sprintf("%t", 1s), "%!t(time.Duration=1s)");
  EXPECT_EQ(Sprintf("%d", true), "%!d(bool=true)");
  EXPECT_EQ(Sprintf("%d", std::vector<std::string>{"a"}), "[%!d(string=a)]");
}

TEST(Sprint, SpacesOnlyBetweenNonStrings) {
  const Arg args[] = {Arg(1), Arg(2.5), Arg("a"), Arg(true), Arg("b"), Arg("c")};
  EXPECT_EQ(Sprint(args), "1 2.5atruebc");
  EXPECT_EQ(Sprintln(args), "1 2.5 a true b c\n");
}

TEST(Format, CollectsWrappedErrorArguments) {
  const Arg args[] = {Arg::Error("inner"), Arg("s"), Arg::Error("second")};
  std::vector<size_t> wrapped;
  EXPECT_EQ(Format("a: %w (%s) %w", args, &wrapped), "a: inner (s) second");
  EXPECT_EQ(wrapped, (std::vector<size_t>{0, 2}));
  wrapped.clear();
  EXPECT_EQ(Format("%w", std::span<const Arg>(&args[1], 1), &wrapped), "%!w(string=s)");
  EXPECT_TRUE(wrapped.empty());
}

}  // namespace
}  // namespace tq::lib::gofmt
