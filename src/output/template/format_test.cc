#include "output/template/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "output/template/test_values.h"

namespace tq::output::tmpl {
namespace {

using namespace tmpltest;  // NOLINT

TEST(FormatValueTest, DefaultForms) {
  auto inner = RecordType("pkg.Inner", {"A", "B"});
  auto status = EnumType("pkg.Status", {{1, "ACTIVE"}});
  struct Case {
    Value v;
    std::string want;
  } cases[] = {
      {Value(), "<nil>"},
      {Value::NilInterface(), "<nil>"},
      {B(true), "true"},
      {I(-42), "-42"},
      {U64(18446744073709551615u), "18446744073709551615"},
      {F(2.5e6), "2.5e+06"},
      {F(250000), "250000"},
      {F(1.5e-7), "1.5e-07"},
      {F(0.1), "0.1"},
      {Value::Float(0.1f, Float32Type()), "0.1"},
      {F(std::numeric_limits<double>::infinity()), "+Inf"},
      {F(-std::numeric_limits<double>::infinity()), "-Inf"},
      {F(std::nan("")), "NaN"},
      {S("text"), "text"},
      {Strings({"a", "b"}), "[a b]"},
      {Value::List(ListOf(StringType()), nullptr), "[]"},
      {StringMap({{"b", "2"}, {"a", "1"}}), "map[a:1 b:2]"},
      {Value::Map(MapOf(StringType(), IntType()), nullptr), "map[]"},
      {MakeRecord(inner, {{"A", I(1)}, {"B", S("x")}}), "{1 x}"},
      {MakePointer(MakeRecord(inner, {{"A", I(1)}, {"B", S("x")}})), "&{1 x}"},
      {NilPointer(inner), "<nil>"},
      {Value::Int(1, status), "ACTIVE"},
      {Value::Int(7, status), "7"},
      {MakeList(status, {Value::Int(1, status)}), "[ACTIVE]"},
      {MakeBytes("hi"), "[104 105]"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatValue(c.v), c.want) << c.want;
}

TEST(FormatValueTest, RecordStringFormServesPointers) {
  auto msg = RecordType("v1.Operation", {"Id"});
  msg->string_form = [](const Value& v) {
    return "id:" + FormatValue(v.record()->Field("Id").value);
  };
  Value rec = MakeRecord(msg, {{"Id", S("op1")}});
  EXPECT_EQ(FormatValue(rec), "id:op1");
  EXPECT_EQ(FormatValue(MakePointer(rec)), "id:op1");
  EXPECT_EQ(FormatValue(NilPointer(msg)), "<nil>");
  EXPECT_EQ(FormatValue(MakeList(PointerTo(msg), {MakePointer(rec)})), "[id:op1]");
}

TEST(SprintfTest, Verbs) {
  auto status = EnumType("pkg.Status", {{2, "DONE"}});
  struct Case {
    std::string format;
    std::vector<Value> args;
    std::string want;
  } cases[] = {
      {"%d|%5d|%-5d|%05d|%+d|%x|%X|%o|%O|%b|%#x",
       {I(42), I(42), I(42), I(-42), I(42), I(255), I(255), I(8), I(8), I(5), I(255)},
       "42|   42|42   |-0042|+42|ff|FF|10|0o10|101|0xff"},
      {"%.3d|%.0d|%8.3d", {I(7), I(0), I(-7)}, "007||    -007"},
      {"%c|%q|%U|%#U", {I(65), I(97), I(0x1F600), I(91)}, "A|'a'|U+1F600|U+005B '['"},
      {"%f|%.2f|%5.2f|%e|%g|%G|%E",
       {F(3.14159), F(3.14159), F(3.14159), F(1234.5678), F(1e21), F(1e-7), F(1e6)},
       "3.141590|3.14| 3.14|1.234568e+03|1e+21|1E-07|1.000000E+06"},
      {"%v|%.1f|%08.3f|%+.1e|% .2f",
       {F(1e6), F(2.25), F(-3.5), F(12345), F(1.5)},
       "1e+06|2.2|-003.500|+1.2e+04| 1.50"},
      {"%s|%q|%x|% x|%X|%10s|%-10s|%.2s",
       {S("hé"), S("a\"b\n"), S("hi"), S("hi"), S("hi"), S("right"), S("left"), S("abc")},
       "hé|\"a\\\"b\\n\"|6869|68 69|6869|     right|left      |ab"},
      {"%#q|%+q", {S("back`"), S("é")}, "\"back`\"|\"\\u00e9\""},
      {"%t|%v", {B(true), B(false)}, "true|false"},
      {"%v|%d|%s",
       {Value::Int(2, status), Value::Int(2, status), Value::Int(2, status)},
       "DONE|2|DONE"},
      {"%T|%T|%T|%T", {I(1), S(""), Strings({}), Value()}, "int|string|[]string|<nil>"},
      {"%v|%+v", {Record("T", {{"A", I(1)}}), Record("T", {{"A", I(1)}})}, "{1}|{A:1}"},
      {"%#v|%#v|%#v", {S("x"), Strings({"a"}), U64(16)}, "\"x\"|[]string{\"a\"}|0x10"},
      {"%s|%x|%q", {MakeBytes("hi"), MakeBytes("hi"), MakeBytes("hi")}, "hi|6869|\"hi\""},
      {"%d %s", {Strings({"1"}), Value::List(ListOf(IntType()), nullptr)}, "[%!d(string=1)] []"},
      {"%x|%X|%.1x|%b|%x|%x",
       {F(1.5), F(-1.0 / 3), F(1.0 / 3), F(1), F(0), Value::Float(0.1f, Float32Type())},
       "0x1.8p+00|-0X1.5555555555555P-02|0x1.5p-02|4503599627370496p-52|0x0p+00|0x1.99999ap-04"},
      {"100%%", {}, "100%"},
      {"%[2]d %[1]d", {I(1), I(2)}, "2 1"},
      {"%*d|%-*d|%.*f", {I(5), I(1), I(3), I(2), I(2), F(3.14159)}, "    1|2  |3.14"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sprintf(c.format, c.args), c.want) << c.format;
}

TEST(SprintfTest, BadFormats) {
  struct Case {
    std::string format;
    std::vector<Value> args;
    std::string want;
  } cases[] = {
      {"%d", {S("x")}, "%!d(string=x)"},
      {"%s", {I(5)}, "%!s(int=5)"},
      {"%d", {}, "%!d(MISSING)"},
      {"%d", {Value()}, "%!d(<nil>)"},
      {"x", {I(1), S("a")}, "x%!(EXTRA int=1, string=a)"},
      {"%", {}, "%!(NOVERB)"},
      {"%[3]d", {I(1)}, "%!d(BADINDEX)"},
      {"%*d", {S("x"), I(1)}, "%!(BADWIDTH)1"},
      {"%z", {I(1)}, "%!z(int=1)"},
      {"%d", {B(true)}, "%!d(bool=true)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sprintf(c.format, c.args), c.want) << c.format;
}

TEST(SprintTest, SpacesOnlyBetweenNonStrings) {
  std::vector<Value> args = {I(1), I(2), S("a"), I(3), S("b"), S("c")};
  EXPECT_EQ(Sprint(args), "1 2a3bc");
  EXPECT_EQ(Sprintln(args), "1 2 a 3 b c\n");
  std::vector<Value> none;
  EXPECT_EQ(Sprint(none), "");
  EXPECT_EQ(Sprintln(none), "\n");
}

}  // namespace
}  // namespace tq::output::tmpl
