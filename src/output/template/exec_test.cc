#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>

#include "output/template/format.h"
#include "output/template/template.h"
#include "output/template/test_values.h"

namespace tq::output::tmpl {
namespace {

using namespace tmpltest;  // NOLINT
using ::testing::ExitedWithCode;

std::shared_ptr<const Function> Fn(std::vector<TypeRef> params, bool variadic, TypeRef result,
                                   bool returns_error, Function::Body body) {
  auto type = FuncType(std::move(params), variadic, std::move(result), returns_error);
  return std::make_shared<const Function>(std::move(type), std::move(body));
}

const TypeRef& InnerType() {
  static const TypeRef t = RecordType("pkg.Inner", {"Name"});
  return t;
}

Value Row(std::string name, bool skip) {
  return Record("pkg.Row", {{"Name", S(std::move(name))}, {"Skip", B(skip)}});
}

// The data most cases run on: a record of type main.T.
Value Data() {
  auto status = EnumType("pkg.Status", {{2, "DONE"}});
  std::vector<std::pair<Value, Value>> int_map = {
      {I(10), S("ten")}, {I(9), S("nine")}, {I(-1), S("minus")}};
  Value add =
      MakeFunc({IntType(), IntType()}, false, IntType(), false, [](std::span<const Value> a) {
        return CallResult{I(a[0].int_value() + a[1].int_value()), std::nullopt};
      });
  Value fail = MakeFunc({}, false, IntType(), true, [](std::span<const Value>) {
    return CallResult{Value(), Error::New("fn failed")};
  });
  return Record(
      "main.T",
      {{"True", B(true)},
       {"Zero", I(0)},
       {"I", I(17)},
       {"I64", I64(2)},
       {"U", U64(3)},
       {"F", F(2.5e6)},
       {"NaN", F(std::nan(""))},
       {"S", S("abcdef")},
       {"Empty", S("")},
       {"Html", S("<a href='x'>")},
       {"Items", Strings({"a", "b", "c"})},
       {"NoItems", Strings({})},
       {"NilItems", Value::List(ListOf(StringType()), nullptr)},
       {"Labels", StringMap({{"env", "prod"}, {"app", "x"}})},
       {"Letters", StringMap({{"b", "2"}, {"a", "1"}, {"c", "3"}})},
       {"IntMap", MakeMap(IntType(), StringType(), int_map)},
       {"EmptyMap", MakeMap(StringType(), IntType(), {})},
       {"Flags", MakeMap(BoolType(), StringType(), {{B(true), S("on")}, {B(false), S("off")}})},
       {"Floats", MakeMap(Float64Type(), StringType(),
                          {{F(2.5), S("pos")}, {F(std::nan("")), S("nan")}, {F(-1), S("neg")}})},
       {"Inner", MakeRecord(InnerType(), {{"Name", S("inner")}})},
       {"Ptr", MakePointer(MakeRecord(InnerType(), {{"Name", S("in")}}))},
       {"NilPtr", NilPointer(InnerType())},
       {"Any", Value::NilInterface()},
       {"Status", Value::Int(2, status)},
       {"Rows", MakeList(RecordType("pkg.Row", {"Name", "Skip"}),
                         {Row("x", false), Row("y", true), Row("z", false)})},
       {"Fn", add},
       {"FnErr", fail},
       {"hidden", S("secret")}});
}

struct Case {
  std::string tmpl;
  std::string want;  // the output, or the error's text
};

void RunCases(const std::vector<Case>& cases, const Value& data, const FuncMap& funcs = {},
              std::string_view option = "missingkey=default") {
  for (const Case& c : cases)
    EXPECT_EQ(RunTemplate(c.tmpl, data, funcs, option).Text(), c.want) << c.tmpl;
}

std::string At(std::string_view where, std::string_view message) {
  return "template: :1:" + std::string(where) + ": executing \"\" at <" + std::string(message);
}

TEST(ExecTest, FieldsAndPrinting) {
  RunCases(
      {
          {"{{ .S }}", "abcdef"},
          {"{{ .I }} {{ .F }} {{ .True }}", "17 2.5e+06 true"},
          {"{{ .Items }}", "[a b c]"},
          {"{{ .Labels }}", "map[app:x env:prod]"},
          {"{{ .Ptr.Name }} {{ .Ptr }} {{ .Inner.Name }}", "in {in} inner"},
          {"{{ .NilPtr }}", "<nil>"},
          {"{{ .Any }}", "<no value>"},
          {"{{ .Status }} {{ printf \"%d\" .Status }}", "DONE 2"},
          {"{{ with .Ptr }}{{ $.I }}{{ .Name }}{{ end }}", "17in"},
          {"{{ .Labels.env }}", "prod"},
          {"{{ .Labels.nokey }}|{{ .Labels.nokey.x }}", "<no value>|<no value>"},
          {"", ""},
          {"a {{- /* c */ -}} b", "ab"},
          {"{{ 1 }} {{- 2 -}} {{ 3 }}", "123"},
          {"{{ 1.5 }} {{ 0x10 }} {{ 'a' }} {{ 1e3 }} {{ -7 }}", "1.5 16 97 1000 -7"},
          {"{{ \"q\" }}{{ `raw` }}{{ true }}{{ . | printf \"%T\" }}", "qrawtruemain.T"},
          {"{{ \"a\\tb\\u00e9\\x41\\101\\\"\" }}|{{ `x\r\ny` }}",
           "a\tb\xc3\xa9"
           "AA\"|x\ny"},
      },
      Data());
}

TEST(ExecTest, FieldStepFailures) {
  const std::string missing =
      " (summary supports fields and registered computed values, not arbitrary methods)";
  RunCases(
      {
          {"{{ .Nope }}", At("3", ".Nope>: can't evaluate field Nope in type main.T") + missing},
          {"{{ .String }}",
           At("3", ".String>: can't evaluate field String in type main.T") + missing},
          {"{{ .NilPtr.Name }}", At("10", ".NilPtr.Name>: nil pointer evaluating *pkg.Inner.Name")},
          {"{{ .NilPtr.Nope }}",
           At("10", ".NilPtr.Nope>: can't evaluate field Nope in type *pkg.Inner") + missing},
          {"{{ .I.X }}", At("5", ".I.X>: can't evaluate field X in type int") + missing},
          {"{{ .Ptr.Nope }}",
           At("7", ".Ptr.Nope>: can't evaluate field Nope in type *pkg.Inner") + missing},
          {"{{ .hidden }}",
           At("3", ".hidden>: hidden is an unexported field of struct type main.T")},
          {"{{ .S 1 }}", At("3", ".S>: S has arguments but cannot be invoked as function")},
          {"{{ 1 | .S }}", At("7", ".S>: S has arguments but cannot be invoked as function")},
          {"{{ .Labels.env 1 }}", At("10", ".Labels.env>: env is not a method but has arguments")},
          {"{{ nil }}", At("3", "nil>: nil is not a command")},
          {"{{ (1) 2 }}", At("3", "(1) 2>: can't give argument to non-function 1")},
          {"{{ $x := 1 }}{{ $x 2 }}", At("16", "$x>: can't give argument to non-function $x")},
          {"{{ 3000000000 }}", At("3", "3000000000>: 3000000000 overflows int")},
          {"{{ 18446744073709551615 }}",
           At("3", "18446744073709551615>: 18446744073709551615 overflows int")},
          {"{{ .Fn }}", At("3", "{{.Fn}}>: can't print {{.Fn}} of type func(int, int) int")},
      },
      Data());
}

TEST(ExecTest, MissingKeyOptions) {
  Value data = Data();
  RunCases({{"{{ .Labels.nokey }}", "<no value>"}, {"{{ index .Labels \"k\" }}", ""}}, data, {},
           "missingkey=invalid");
  RunCases({{"{{ .Labels.nokey }}", ""},
            {"{{ .EmptyMap.k }}", "0"},
            {"{{ .Labels.nokey.x }}",
             At("10", ".Labels.nokey.x>: can't evaluate field x in type string") +
                 " (summary supports fields and registered computed values, not arbitrary "
                 "methods)"}},
           data, {}, "missingkey=zero");
  RunCases({{"{{ .Labels.nokey }}", At("10", ".Labels.nokey>: map has no entry for key \"nokey\"")},
            {"{{ $v := .Any }}{{ $v.X }}", At("21", "$v.X>: nil data; no entry for key \"X\"")},
            {"{{ index .Labels \"k\" }}", ""},
            {"{{ .Labels.env }}", "prod"}},
           data, {}, "missingkey=error");
  RunCases({{"{{ $v := .Any }}{{ $v.X }}", "<no value>"}}, data);
}

TEST(ExecTest, Range) {
  RunCases(
      {
          {"{{ range $i, $t := .Items }}{{ if $i }}, {{ end }}{{ $t }}{{ end }}", "a, b, c"},
          {"{{ range $i, $t := .NoItems }}{{ if $i }}, {{ end }}{{ $t }}{{ end }}", ""},
          {"{{ range $i, $t := .NilItems }}{{ if $i }}, {{ end }}{{ $t }}{{ end }}", ""},
          {"{{ range .NoItems }}x{{ else }}none{{ end }}", "none"},
          {"{{ range .NilItems }}x{{ else }}none{{ end }}", "none"},
          {"{{ range .EmptyMap }}x{{ else }}none{{ end }}", "none"},
          {"{{ range .Labels.nokey }}x{{ else }}none{{ end }}", "none"},
          {"{{ range .S }}x{{ else }}none{{ end }}",
           At("9", ".S>: range can't iterate over abcdef")},
          {"{{ range .Ptr }}x{{ end }}", At("9", ".Ptr>: range can't iterate over {in}")},
          {"{{ range .NilPtr }}x{{ end }}", At("9", ".NilPtr>: range can't iterate over <nil>")},
          {"{{ range 3 }}{{ . }}{{ end }}", "012"},
          {"{{ range $v := .U }}{{ $v }}{{ end }}", "012"},
          {"{{ range 0 }}x{{ else }}none{{ end }}", "none"},
          {"{{ range -2 }}x{{ else }}none{{ end }}", "none"},
          {"{{ range $i, $v := 3 }}{{ end }}",
           At("19", "3>: can't use 3 to iterate over more than one variable")},
          {"{{ range .Rows }}{{ if .Skip }}{{ continue }}{{ end }}{{ .Name }}{{ end }}", "xz"},
          {"{{ range .Rows }}{{ if .Skip }}{{ break }}{{ end }}{{ .Name }}{{ else }}none{{ end }}",
           "x"},
          {"{{ range .Items }}{{ range .Items }}{{ end }}{{ end }}",
           At("27", ".Items>: can't evaluate field Items in type string") +
               " (summary supports fields and registered computed values, not arbitrary methods)"},
          {"{{ range $i, $r := .Rows }}{{ range $.Items }}{{ if eq . \"b\" }}{{ break }}{{ end "
           "}}{{ . }}{{ end }}"
           "{{ $r.Name }}{{ end }}",
           "axayaz"},
          {"{{ range $k, $v := .Letters }}{{ $k }}={{ $v }};{{ end }}", "a=1;b=2;c=3;"},
          {"{{ range $k, $v := .IntMap }}{{ $k }} {{ end }}", "-1 9 10 "},
          {"{{ range .Letters }}{{ . }}{{ end }}", "123"},
          {"{{ range $k, $v := .Flags }}{{ $k }}={{ $v }} {{ end }}", "false=off true=on "},
          {"{{ range $k, $v := .Floats }}{{ $k }}={{ $v }} {{ end }}", "NaN=nan -1=neg 2.5=pos "},
          {"{{ $i := 0 }}{{ $v := 0 }}{{ range $i, $v = .Items }}{{ end }}{{ $i }}{{ $v }}", "2c"},
          {"{{ range $x := .Items }}{{ $x }}{{ end }}", "abc"},
      },
      Data());
}

TEST(ExecTest, IfWithAndVariables) {
  RunCases(
      {
          {"{{ if .Zero }}a{{ else if .Empty }}b{{ else if .I }}c{{ else }}d{{ end }}", "c"},
          {"{{ if .NoItems }}a{{ else if .EmptyMap }}b{{ else if .NilPtr }}c{{ else if .Any }}d{{ "
           "else }}e{{ end }}",
           "e"},
          {"{{ if .Inner }}record{{ end }}{{ if .Ptr }} pointer{{ end }}", "record pointer"},
          {"{{ with .Ptr }}{{ .Name }}{{ end }}", "in"},
          {"{{ with .NilPtr }}x{{ else }}none{{ end }}", "none"},
          {"{{ with .Empty }}x{{ else with .S }}{{ . }}{{ end }}", "abcdef"},
          {"{{ with $x := .S }}{{ $x }}{{ end }}", "abcdef"},
          {"{{ $x := 1 }}{{ if true }}{{ $x = 2 }}{{ end }}{{ $x }}", "2"},
          {"{{ $n := len .Items }}", ""},
          {"{{ $n := len .Items }}{{ $n }}", "3"},
          {"{{ $.S }}{{ with .Ptr }}{{ $.I }}{{ end }}", "abcdef17"},
      },
      Data());
}

TEST(ExecTest, NamedTemplates) {
  RunCases(
      {
          {"{{ define \"t\" }}[{{ . }}]{{ end }}{{ template \"t\" .I }}{{ template \"t\" }}",
           "[17][<no value>]"},
          {"{{ block \"b\" .S }}<{{ . }}>{{ end }}", "<abcdef>"},
          {"{{ define \"v\" }}{{ $x }}{{ end }}",
           "parse template: template: :1: undefined variable \"$x\""},
          {"{{ template \"x\" }}", At("12", "{{template \"x\"}}>: template \"x\" not defined")},
          {"{{ define \"r\" }}{{ template \"r\" . }}{{ end }}{{ template \"r\" . }}",
           "template: :1:28: executing \"r\" at <{{template \"r\" .}}>: exceeded maximum template "
           "depth (100000)"},
      },
      Data());
}

TEST(ExecTest, BuiltinFunctions) {
  RunCases(
      {
          {"{{ and 0 .Nope }}|{{ or 1 .Nope }}|{{ and 1 2 }}|{{ or 0 \"\" }}|{{ or .Empty .S }}",
           "0|1|2||abcdef"},
          {"{{ .I | and 1 }}|{{ .Zero | or 0 }}|{{ not .Empty }}|{{ not .Items }}",
           "17|0|true|false"},
          {"{{ and }}", At("3", "and>: wrong number of args for and: want at least 1 got 0")},
          {"{{ .Items | len }}", "3"},
          {"{{ len }}", At("3", "len>: wrong number of args for len: want 1 got 0")},
          {"{{ len .NilItems }} {{ len .Labels }} {{ len .S }}", "0 2 6"},
          {"{{ len .NilPtr }}", At("3", "len .NilPtr>: error calling len: len of nil pointer")},
          {"{{ len .I }}", At("3", "len .I>: error calling len: len of type int")},
          {"{{ len .Labels.nokey }}", At("3",
                                         "len .Labels.nokey>: error calling len: reflect: call of "
                                         "reflect.Value.Type on zero Value")},
          {"{{ index .Items 1 }} {{ index .S 1 }} {{ index .Items }} {{ index .Labels \"env\" }}",
           "b 98 [a b c] prod"},
          {"{{ index .Labels \"k\" }}", ""},
          {"{{ index .NoItems 0 }}",
           At("3", "index .NoItems 0>: error calling index: index out of range: 0")},
          {"{{ index .Items 3 }}",
           At("3", "index .Items 3>: error calling index: index out of range: 3")},
          {"{{ index .Items -1 }}",
           At("3", "index .Items -1>: error calling index: index out of range: -1")},
          {"{{ index .Items \"x\" }}", At("3",
                                          "index .Items \"x\">: error calling index: cannot index "
                                          "slice/array with type string")},
          {"{{ index .Items .Any }}",
           At("3", "index .Items .Any>: error calling index: cannot index slice/array with nil")},
          {"{{ index .I 1 }}",
           At("3", "index .I 1>: error calling index: can't index item of type int")},
          {"{{ index .NilPtr 0 }}",
           At("3", "index .NilPtr 0>: error calling index: index of nil pointer")},
          {"{{ index nil 0 }}", At("3", "index nil 0>: error calling index: index of untyped nil")},
          {"{{ index .Labels 1 }}",
           At("3", "index .Labels 1>: error calling index: value has type int; should be string")},
          {"{{ slice .S 1 3 }} {{ slice .Items 1 }} {{ slice .Items 0 1 2 }} {{ slice .S }}",
           "bc [b c] [a] abcdef"},
          {"{{ slice (slice .Items 0 1) 0 3 }}", "[a b c]"},
          {"{{ slice .S 3 1 }}",
           At("3", "slice .S 3 1>: error calling slice: invalid slice index: 3 > 1")},
          {"{{ slice .Items 0 2 1 }}",
           At("3", "slice .Items 0 2 1>: error calling slice: invalid slice index: 2 > 1")},
          {"{{ slice .S 0 1 2 }}",
           At("3", "slice .S 0 1 2>: error calling slice: cannot 3-index slice a string")},
          {"{{ slice .S 0 7 }}",
           At("3", "slice .S 0 7>: error calling slice: index out of range: 7")},
          {"{{ slice .I }}",
           At("3", "slice .I>: error calling slice: can't slice item of type int")},
          {"{{ slice .Items 1 2 3 4 }}",
           At("3", "slice .Items 1 2 3 4>: error calling slice: too many slice indexes: 4")},
          {"{{ slice .NilPtr }}",
           At("3", "slice .NilPtr>: error calling slice: slice of nil pointer")},
          {"{{ print 1 2 \"a\" }}|{{ println .I .S }}|", "1 2a|17 abcdef\n|"},
          {"{{ printf \"%5.2f|%d|%q|%v|%x\" 3.14159 .I .S .Items .S }}",
           " 3.14|17|\"abcdef\"|[a b c]|616263646566"},
          {"{{ printf \"%v %v\" .Labels.nokey .Any }}", "<nil> <nil>"},
          {"{{ printf 1 }}", At("10", "1>: expected string; found 1")},
          {"{{ printf .I }}", At("10", ".I>: wrong type for value; expected string; got int")},
          {"{{ html .Html }}", "&lt;a href=&#39;x&#39;&gt;"},
          {"{{ html 1 \"<\" }}|{{ html .Any }}", "1&lt;|&lt;no value&gt;"},
          {"{{ js \"a=b\" }}|{{ js \"<'\\\"\\\\&\\n\" }}",
           "a\\u003Db|\\u003C\\'\\\"\\\\\\u0026\\u000A"},
          {"{{ urlquery \"a b&c/é\" }}", "a+b%26c%2F%C3%A9"},
          {"{{ html \"\\x00\\\"&\" }}|{{ js \"\\u2028é\\xff\" }}",
           "\xEF\xBF\xBD&#34;&amp;|\\u2028\xc3\xa9\xff"},
      },
      Data());
}

TEST(ExecTest, Comparisons) {
  RunCases(
      {
          {"{{ eq .I64 2 }} {{ eq .U 3 }} {{ eq .Status 2 }} {{ eq 2 .U }} {{ eq -1 .U }}",
           "true true true false false"},
          {"{{ eq .S \"x\" \"abcdef\" }} {{ eq .S \"x\" }}", "true false"},
          {"{{ eq .S 2 }}",
           At("3",
              "eq .S 2>: error calling eq: incompatible types for comparison: string and int")},
          {"{{ eq .I }}", At("3", "eq .I>: error calling eq: missing argument for comparison")},
          {"{{ eq .Ptr .Ptr }} {{ eq .NilPtr nil }} {{ eq .Ptr nil }} {{ eq .Labels.nokey .S }}",
           "true true false false"},
          {"{{ eq .Items .Items }}",
           At("3", "eq .Items .Items>: error calling eq: non-comparable type [a b c]: []string")},
          {"{{ eq .Items .Labels }}",
           At("3",
              "eq .Items .Labels>: error calling eq: non-comparable types [a b c]: []string, "
              "map[string]string: map[app:x env:prod]")},
          {"{{ ne 1 2 }} {{ ne \"a\" \"a\" }}", "true false"},
          {"{{ lt 1 2 }} {{ lt -1 .U }} {{ lt .U -1 }} {{ lt \"a\" \"b\" }} {{ lt 1.5 2.5 }}",
           "true true false true true"},
          {"{{ le 2 2 }} {{ le 3 2 }} {{ gt 3 2 }} {{ ge 2 3 }} {{ ge 3 3 }}",
           "true false true false true"},
          {"{{ gt .NaN 1.0 }} {{ ge .NaN 1.0 }} {{ lt .NaN 1.0 }} {{ eq .NaN .NaN }}",
           "true true false false"},
          {"{{ lt true false }}",
           At("3", "lt true false>: error calling lt: invalid type for comparison")},
          {"{{ lt .Items 1 }}",
           At("3", "lt .Items 1>: error calling lt: invalid type for comparison")},
          {"{{ lt 1.5 2 }}",
           At("3",
              "lt 1.5 2>: error calling lt: incompatible types for comparison: float64 and int")},
          {"{{ gt \"a\" 1 }}",
           At("3",
              "gt \"a\" 1>: error calling gt: incompatible types for comparison: string and int")},
      },
      Data());
}

TEST(ExecTest, CallAndTemplateFunctions) {
  FuncMap funcs;
  funcs["add"] =
      Fn({Int64Type(), Int64Type()}, false, Int64Type(), false, [](std::span<const Value> a) {
        return CallResult{I64(a[0].int_value() + a[1].int_value()), std::nullopt};
      });
  funcs["join"] = Fn({StringType(), ListOf(StringType())}, true, StringType(), false,
                     [](std::span<const Value> a) {
                       std::string out;
                       for (size_t i = 1; i < a.size(); ++i)
                         out += (i > 1 ? a[0].string_value() : "") + a[i].string_value();
                       return CallResult{S(out), std::nullopt};
                     });
  funcs["fail"] = Fn({}, false, StringType(), true, [](std::span<const Value>) {
    return CallResult{Value(), Error::New("boom")};
  });
  funcs["throws"] = Fn({}, false, StringType(), false, [](std::span<const Value>) -> CallResult {
    throw std::runtime_error("kaboom");
  });
  funcs["flag"] = Fn({BoolType(), Float32Type(), Uint8Type()}, false, StringType(), false,
                     [](std::span<const Value> a) {
                       return CallResult{S(FormatValue(a[1])), std::nullopt};
                     });
  RunCases(
      {
          {"{{ add 1 2 }} {{ .I64 | add 2 }} {{ add .I64 .I64 | add 1 }}", "3 4 5"},
          // A piped constant is an int, not the parameter's type.
          {"{{ 1 | add 2 }}", At("11", "2>: wrong type for value; expected int64; got int")},
          {"{{ add \"x\" 1 }}", At("7", "\"x\">: expected integer; found \"x\"")},
          {"{{ add 1 }}", At("3", "add>: wrong number of args for add: want 2 got 1")},
          {"{{ add 1 2 3 }}", At("3", "add>: wrong number of args for add: want 2 got 3")},
          {"{{ add .S 1 }}", At("7", ".S>: wrong type for value; expected int64; got string")},
          {"{{ add .Labels.nokey 1 }}", At("14", ".Labels.nokey>: invalid value; expected int64")},
          {"{{ add nil 1 }}", At("7", "nil>: cannot assign nil to int64")},
          {"{{ join \",\" \"a\" \"b\" }} {{ join \",\" }} {{ \"z\" | join \",\" \"y\" }}",
           "a,b  y,z"},
          {"{{ join }}", At("3", "join>: wrong number of args for join: want at least 1 got 0")},
          {"{{ fail }}", At("3", "fail>: error calling fail: boom")},
          {"{{ throws }}", At("3", "throws>: error calling throws: kaboom")},
          {"{{ flag true 1.5 7 }}", "1.5"},
          {"{{ flag 1 1.5 7 }}", At("8", "1>: expected bool; found 1")},
          {"{{ flag true \"x\" 7 }}", At("13", "\"x\">: expected float; found \"x\"")},
          {"{{ flag true 1.5 -7 }}", At("17", "-7>: expected unsigned integer; found -7")},
          {"{{ call .Fn 1 2 }} {{ 1 | call .Fn 2 }}", "3 3"},
          {"{{ call .Fn 1 }}",
           At("3", "call .Fn 1>: error calling call: wrong number of args for .Fn: got 1 want 2")},
          {"{{ call .Fn \"x\" 1 }}", At("3",
                                        "call .Fn \"x\" 1>: error calling call: arg 0: value has "
                                        "type string; should be int")},
          {"{{ call .S }}",
           At("3", "call .S>: error calling call: non-function .S of type string")},
          {"{{ call .Labels.nokey }}",
           At("3", "call .Labels.nokey>: error calling call: call of nil")},
          {"{{ call .FnErr }}", At("3", "call .FnErr>: error calling call: fn failed")},
          {"{{ .S | call }}",
           At("8", "call>: error calling call: non-function abcdef of type string")},
      },
      Data(), funcs);
}

TEST(ExecTest, TemplateFunctionHidesBuiltinAndItsShortCircuit) {
  FuncMap funcs;
  funcs["and"] = Fn({AnyType(), AnyType()}, false, StringType(), false, [](std::span<const Value>) {
    return CallResult{S("mine"), std::nullopt};
  });
  RunCases(
      {{"{{ and 1 2 }}", "mine"},
       {"{{ and 0 .Nope }}",
        At("9", ".Nope>: can't evaluate field Nope in type main.T") +
            " (summary supports fields and registered computed values, not arbitrary methods)"}},
      Data(), funcs);
}

// A row type whose resolver computes FolderID and fails for Boom.
Value ResolvedRow() {
  auto type = RecordType("adviser.IssueRow", {"Id"});
  type->summary_field = [](const Value&, std::string_view name) -> Resolution {
    if (name == "FolderID") return {true, S("f1"), std::nullopt};
    if (name == "Absent") return {true, Value(), std::nullopt};
    if (name == "Boom") return {false, Value(), Error::New("boom")};
    if (name == "Throws") throw std::runtime_error("resolver crashed");
    return {};
  };
  return MakeRecord(type, {{"Id", S("id1")}});
}

TEST(ExecTest, SummaryResolver) {
  RunCases(
      {
          {"{{ .FolderID }}|{{ .Id }}|{{ .Absent }}", "f1|id1|<no value>"},
          {"{{ .Boom }}", At("3", ".Boom>: error resolving summary field Boom: boom")},
          {"{{ .Throws }}",
           At("3", ".Throws>: error resolving summary field Throws: resolver crashed")},
          {"{{ .FolderID 1 }}",
           At("3", ".FolderID>: FolderID is a summary field and cannot be invoked with arguments")},
          {"{{ .Other }}",
           At("3", ".Other>: can't evaluate field Other in type adviser.IssueRow") +
               " (summary supports fields and registered computed values, not arbitrary methods)"},
      },
      ResolvedRow());
  // Through a pointer the record's resolver answers as well.
  RunCases(
      {{"{{ .FolderID }}|{{ .Id }}", "f1|id1"},
       {"{{ .Other }}",
        At("3", ".Other>: can't evaluate field Other in type *adviser.IssueRow") +
            " (summary supports fields and registered computed values, not arbitrary methods)"}},
      MakePointer(ResolvedRow()));
}

TEST(ExecTest, OneofRecordMembersReadAsNil) {
  auto single = RecordType("cic.SinglePortDirectJoint", {"TransceiverType"});
  auto lag = RecordType("cic.LagDirectJoint", {"LagId"});
  auto joint = RecordType("cic.TrunkConnection_Joint", {"SinglePortDirectJoint", "LagDirectJoint"});
  Value trunk = Record(
      "cic.TrunkConnection",
      {{"Joint", MakeRecord(joint, {{"SinglePortDirectJoint", NilPointer(single)},
                                    {"LagDirectJoint",
                                     MakePointer(MakeRecord(lag, {{"LagId", S("lag1")}}))}})}});
  RunCases({{"{{ if .Joint.SinglePortDirectJoint }}S{{ else }}L{{ end }}", "L"},
            {"{{ with .Joint.SinglePortDirectJoint }}{{ .TransceiverType }}{{ end }}", ""},
            {"{{ .Joint.LagDirectJoint.LagId }}", "lag1"}},
           trunk);
  std::optional<Error> err =
      RunTemplate("{{ .Joint.SinglePortDirectJoint.TransceiverType }}", trunk).err;
  ASSERT_TRUE(err);
  EXPECT_TRUE(err->Find(Error::Code::kNilField));
}

TEST(ExecTest, ErrorsCarryTypedCauses) {
  Value data = Data();
  std::optional<Error> err = RunTemplate("{{ .Nope }}", data).err;
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code(), Error::Code::kExec);
  EXPECT_EQ(err->name(), "");
  const Error* missing = err->Find(Error::Code::kMissingField);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->field(), "Nope");
  EXPECT_EQ(missing->type_name(), "main.T");
  EXPECT_FALSE(err->Find(Error::Code::kNilField));

  err = RunTemplate("x{{ .NilPtr.Name }}", data).err;
  ASSERT_TRUE(err);
  const Error* nil_field = err->Find(Error::Code::kNilField);
  ASSERT_TRUE(nil_field);
  EXPECT_EQ(nil_field->text(), "nil pointer evaluating *pkg.Inner.Name");

  // A failure inside a function is no field error.
  err = RunTemplate("{{ index .Items 5 }}", data).err;
  ASSERT_TRUE(err);
  EXPECT_FALSE(err->Find(Error::Code::kMissingField));
  EXPECT_FALSE(err->Find(Error::Code::kNilField));
  ASSERT_TRUE(err->cause() && err->cause()->cause());
  EXPECT_EQ(err->cause()->cause()->text(), "index out of range: 5");
}

TEST(ExecTest, NamesAppearInMessages) {
  RunResult r = RunTemplate("a\n  {{ .Nope }}", Data(), {}, "missingkey=default", "50%");
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.out, "a\n  ");  // output before the failure stays written
  EXPECT_THAT(r.err->text(),
              ::testing::StartsWith("template: 50%:2:5: executing \"50%\" at <.Nope>: "));
  EXPECT_EQ(r.err->name(), "50%");
}

TEST(ExecTest, ParseErrorsAreWrapped) {
  RunResult r = RunTemplate("{{ .Instance.Disks[0].Size }}", Data());
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err->code(), Error::Code::kParse);
  EXPECT_EQ(r.err->text(), "parse template: template: :1: bad character U+005B '['");
  EXPECT_EQ(RunTemplate("{{ nofunc }}", Data()).Text(),
            "parse template: template: :1: function \"nofunc\" not defined");
}

TEST(ExecTest, UnparsedTemplateIsIncomplete) {
  Template t("cols");
  std::string out;
  std::optional<Error> err = t.Execute(&out, Data());
  ASSERT_TRUE(err);
  EXPECT_EQ(err->text(), "template: cols: \"cols\" is an incomplete or empty template");
  EXPECT_EQ(err->code(), Error::Code::kExec);
}

class FailingWriter : public Writer {
 public:
  std::optional<Error> Write(std::string_view text) override {
    if (writes_++ > 0) return Error::New("disk full");
    written += text;
    return std::nullopt;
  }
  std::string written;

 private:
  int writes_ = 0;
};

TEST(ExecTest, WriteFailureIsReturnedUnchanged) {
  Template t;
  ASSERT_FALSE(t.Parse("a{{ .S }}b"));
  FailingWriter w;
  std::optional<Error> err = t.Execute(w, Data());
  ASSERT_TRUE(err);
  EXPECT_EQ(err->text(), "disk full");
  EXPECT_EQ(err->code(), Error::Code::kOther);
  EXPECT_EQ(w.written, "a");
}

TEST(TemplateTest, SetsOfTemplates) {
  Template t("root");
  ASSERT_FALSE(t.Parse("{{ define \"a\" }}A{{ end }}[{{ template \"a\" }}]"));
  ASSERT_TRUE(t.Lookup("a"));
  ASSERT_TRUE(t.Lookup("root"));
  EXPECT_FALSE(t.Lookup("b"));
  // An empty redefinition keeps the template that has content.
  ASSERT_FALSE(t.Parse("{{ define \"a\" }}  {{ end }}[{{ template \"a\" }}]"));
  std::string out;
  ASSERT_FALSE(t.Execute(&out, Value()));
  EXPECT_EQ(out, "[A]");
  // A defined template executes on its own.
  out.clear();
  ASSERT_FALSE(t.Lookup("a")->Execute(&out, Value()));
  EXPECT_EQ(out, "A");
  EXPECT_FALSE(Template("x").Lookup("x"));
}

TEST(TemplateTest, OptionsAndFunctionTablesCheckedAtSetUp) {
  EXPECT_EXIT(Template().Option({""}), ExitedWithCode(2), "panic: empty option string");
  EXPECT_EXIT(Template().Option({"missingkey=bogus"}), ExitedWithCode(2),
              "panic: unrecognized option: missingkey=bogus");
  EXPECT_EXIT(Template().Option({"bogus"}), ExitedWithCode(2), "panic: unrecognized option: bogus");
  auto f = Fn({}, false, StringType(), false, [](std::span<const Value>) { return CallResult{}; });
  EXPECT_EXIT(Template().Funcs({{"1x", f}}), ExitedWithCode(2),
              "panic: function name \"1x\" is not a valid identifier");
  EXPECT_EXIT(Template().Funcs({{"x", nullptr}}), ExitedWithCode(2),
              "panic: value for x not a function");
  // Unicode letters and digits make identifiers too.
  Template t;
  t.Funcs({{"größe_2", f}});
  EXPECT_FALSE(t.Parse("{{ größe_2 }}"));
}

TEST(TemplateTest, ConcurrentExecutions) {
  Template t;
  t.Option({"missingkey=default"});
  ASSERT_FALSE(t.Parse("{{ range $k, $v := .Letters }}{{ $k }}{{ $v }}{{ end }}{{ len .Items }}"));
  Value data = Data();
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&, i] {
      for (int n = 0; n < 200; ++n) {
        std::string out;
        if (t.Execute(&out, data)) return;
        results[i] = out;
      }
    });
  }
  for (auto& th : threads) th.join();
  for (const std::string& r : results) EXPECT_EQ(r, "a1b2c33");
}

TEST(ExecTest, DeepExpressionsDoNotExhaustTheStack) {
  std::string parens = "{{ print ";
  for (int i = 0; i < 9000; ++i) parens += "(print ";
  parens += "1";
  for (int i = 0; i < 9000; ++i) parens += ")";
  parens += " }}";
  EXPECT_EQ(RunTemplate(parens, Value()).Text(), "1");
}

}  // namespace
}  // namespace tq::output::tmpl
