#include "output/template/parse.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include "output/template/builtins.h"
#include "output/template/template.h"

namespace tq::output::tmpl {
namespace {

// Names the test accepts as functions: the built-ins and a few more.
bool HasFunction(std::string_view name) {
  return Builtins().count(name) > 0 || name == "foo" || name == "bar";
}

struct ParseCase {
  std::string name;
  std::string input;
  std::string want;  // the rendering of the tree, or the full error text
};

std::string ParseToString(const ParseCase& c, bool* ok) {
  TreeSet trees;
  std::optional<Error> err = ParseTemplates(c.name, c.input, "", "", HasFunction, &trees);
  *ok = !err;
  if (err) return err->text();
  return trees.at(c.name)->root->String();
}

TEST(ParseTest, Trees) {
  const ParseCase cases[] = {
      {"empty", "", ""},
      {"comment", "{{/*\n\n\n*/}}", ""},
      {"spaces", " \t\n", " \t\n"},
      {"text", "some text", "some text"},
      {"field", "{{.X}}", "{{.X}}"},
      {"simple command", "{{printf}}", "{{printf}}"},
      {"$ invocation", "{{$}}", "{{$}}"},
      {"variable invocation", "{{with $x := 3}}{{$x 23}}{{end}}",
       "{{with $x := 3}}{{$x 23}}{{end}}"},
      {"variable with fields", "{{$.I}}", "{{$.I}}"},
      {"multi-word command", "{{printf `%d` 23}}", "{{printf `%d` 23}}"},
      {"pipeline", "{{.X|.Y}}", "{{.X | .Y}}"},
      {"pipeline with decl", "{{$x := .X|.Y}}", "{{$x := .X | .Y}}"},
      {"nested pipeline", "{{.X (.Y .Z) (.A | .B .C) (.E)}}", "{{.X (.Y .Z) (.A | .B .C) (.E)}}"},
      {"field applied to parentheses", "{{(.Y .Z).Field}}", "{{(.Y .Z).Field}}"},
      {"field chain", "{{ .Instance.Disks.Size }}", "{{.Instance.Disks.Size}}"},
      {"if with else if", "{{if .X}}true{{else if .Y}}false{{end}}",
       "{{if .X}}true{{else}}{{if .Y}}false{{end}}{{end}}"},
      {"if else chain", "+{{if .X}}X{{else if .Y}}Y{{else if .Z}}Z{{end}}+",
       "+{{if .X}}X{{else}}{{if .Y}}Y{{else}}{{if .Z}}Z{{end}}{{end}}{{end}}+"},
      {"range with else", "{{range .X}}true{{else}}false{{end}}",
       "{{range .X}}true{{else}}false{{end}}"},
      {"range over pipeline", "{{range .X|.M}}true{{else}}false{{end}}",
       "{{range .X | .M}}true{{else}}false{{end}}"},
      {"range 2 vars", "{{range $x, $y := .SI}}{{.}}{{end}}",
       "{{range $x, $y := .SI}}{{.}}{{end}}"},
      {"range with break", "{{range .SI}}{{.}}{{ break }}{{end}}",
       "{{range .SI}}{{.}}{{break}}{{end}}"},
      {"range with continue", "{{range .SI}}{{.}}{{continue}}{{end}}",
       "{{range .SI}}{{.}}{{continue}}{{end}}"},
      {"constants", "{{range .SI 1 -3.2 true false 'a' nil \"s\" 0x1F 1_000}}{{end}}",
       "{{range .SI 1 -3.2 true false 'a' nil \"s\" 0x1F 1_000}}{{end}}"},
      {"template", "{{template `x`}}", "{{template \"x\"}}"},
      {"template with arg", "{{template `x` .Y}}", "{{template \"x\" .Y}}"},
      {"with with else with", "{{with .X}}hello{{else with .Y}}goodbye{{end}}",
       "{{with .X}}hello{{else}}{{with .Y}}goodbye{{end}}{{end}}"},
      {"trim left", "x \r\n\t{{- 3}}", "x{{3}}"},
      {"trim right", "{{3 -}}\n\n\ty", "{{3}}y"},
      {"trim left and right", "x \r\n\t{{- 3 -}}\n\n\ty", "x{{3}}y"},
      {"trim with extra spaces", "x\n{{-  3   -}}\ny", "x{{3}}y"},
      {"minus without space is a number", "{{-3}}", "{{-3}}"},
      {"comment trim left and right", "x \r\n\t{{- /* */ -}}\n\n\ty", "xy"},
      {"block definition", "{{block \"foo\" .}}hello{{end}}", "{{template \"foo\" .}}"},
      {"newline in assignment", "{{ $x \n := \n 1 \n }}", "{{$x := 1}}"},
      {"newline in pipeline", "{{\n\"x\"\n|\nprintf\n}}", "{{\"x\" | printf}}"},
      {"bug1c", "{{$x:=.}}{{$x +2}}", "{{$x := .}}{{$x +2}}"},
      {"range assign", "{{$x := 1}}{{range $x = 0}}{{$x}}{{end}}",
       "{{$x := 1}}{{range $x = 0}}{{$x}}{{end}}"},
      {"summary column",
       "{{ if .Done }}{{ if operationResultHasError .Result }}ERROR{{ else }}DONE{{ end }}"
       "{{ else }}RUNNING{{ end }}",
       "{{if .Done}}{{if operationResultHasError "
       ".Result}}ERROR{{else}}DONE{{end}}{{else}}RUNNING{{end}}"},
  };
  // The summary column calls a summary function; accept its name too.
  auto has_function = [](std::string_view n) {
    return HasFunction(n) || n == "operationResultHasError";
  };
  for (const ParseCase& c : cases) {
    TreeSet trees;
    std::optional<Error> err = ParseTemplates(c.name, c.input, "", "", has_function, &trees);
    ASSERT_FALSE(err) << c.name << ": " << err->text();
    EXPECT_EQ(trees.at(c.name)->root->String(), c.want) << c.name;
  }
}

TEST(ParseTest, ErrorTexts) {
  const ParseCase cases[] = {
      // The column path example: an index after a field name.
      {"", "{{ .Instance.Disks[0].Size }}", "template: :1: bad character U+005B '['"},
      {"unclosed1", "line1\n{{", "template: unclosed1:2: unclosed action"},
      {"unclosed2", "line1\n{{define `x`}}line2\n{{", "template: unclosed2:3: unclosed action"},
      {"unclosed3", "line1\n{{\"x\"\n\"y\"\n",
       "template: unclosed3:4: unclosed action started at unclosed3:2"},
      {"unclosed4", "{{\n\n\n\n\n",
       "template: unclosed4:6: unclosed action started at unclosed4:1"},
      {"var1", "line1\n{{\nx\n}}", "template: var1:3: function \"x\" not defined"},
      {"nofunc", "{{ nofunc .X }}", "template: nofunc:1: function \"nofunc\" not defined"},
      {"comment1", "{{/*}}", "template: comment1:1: unclosed comment"},
      {"comment2", "{{/* x */ y}}", "template: comment2:1: comment ends before closing delimiter"},
      {"lparen", "{{.X (1 2 3}}", "template: lparen:1: unclosed left paren"},
      {"rparen", "{{.X 1 2 3 ) }}", "template: rparen:1: unexpected right paren"},
      {"space", "{{`x`3}}", "template: space:1: unexpected \"3\" in operand"},
      {"idchar", "{{a#}}", "template: idchar:1: bad character U+0023 '#'"},
      {"charconst", "{{'a}}", "template: charconst:1: unterminated character constant"},
      {"stringconst", "{{\"a}}", "template: stringconst:1: unterminated quoted string"},
      {"rawstringconst", "{{`a}}", "template: rawstringconst:1: unterminated raw quoted string"},
      {"number", "{{0xi}}", "template: number:1: illegal number syntax: \"0xi\""},
      {"bad number", "{{3k}}", "template: bad number:1: bad number syntax: \"3k\""},
      {"multidefine", "{{define `a`}}a{{end}}{{define `a`}}b{{end}}",
       "template: multidefine:1: template: multiple definition of template \"a\""},
      {"eof", "{{range .X}}", "template: eof:1: unexpected EOF"},
      {"variable", "{{$x := 23}}{{with $x.y := 3}}{{$x 23}}{{end}}",
       "template: variable:1: unexpected \":=\" in operand"},
      {"multidecl", "{{$a,$b,$c := 23}}",
       "template: multidecl:1: too many declarations in command"},
      {"undefvar", "{{$a}}", "template: undefvar:1: undefined variable \"$a\""},
      {"undefined after end", "{{ if true }}{{ $y := 1 }}{{ end }}{{ $y }}",
       "template: undefined after end:1: undefined variable \"$y\""},
      {"wrongdot", "{{true.any}}", "template: wrongdot:1: unexpected . after term \"true\""},
      {"wrongpipeline", "{{12|false}}",
       "template: wrongpipeline:1: non executable command in pipeline stage 2"},
      {"emptypipeline", "{{ ( ) }}",
       "template: emptypipeline:1: missing value for parenthesized pipeline"},
      {"emptyaction", "{{}}", "template: emptyaction:1: missing value for command"},
      {"multilinerawstring", "{{ $v := `\n` }} {{",
       "template: multilinerawstring:2: unclosed action"},
      {"rangemissingvalue", "{{range $k, $v := }}{{end}}",
       "template: rangemissingvalue:1: missing value for range"},
      {"rangenotvariable", "{{range $k, .}}{{end}}",
       "template: rangenotvariable:1: range can only initialize variables"},
      {"too many in range", "{{range $u, $v, $w := 3}}{{end}}",
       "template: too many in range:1: too many declarations in range"},
      {"unmatched end", "{{end}}", "template: unmatched end:1: unexpected {{end}}"},
      {"multiple else", "{{if .X}}1{{else}}2{{else}}3{{end}}",
       "template: multiple else:1: expected end; found {{else}}"},
      {"break outside range", "{{range .}}{{end}} {{break}}",
       "template: break outside range:1: {{break}} outside {{range}}"},
      {"continue in range else", "{{range .}}{{else}}{{continue}}{{end}}",
       "template: continue in range else:1: {{continue}} outside {{range}}"},
      {"template name", "{{template .X}}",
       "template: template name:1: unexpected \".X\" in template clause"},
      {"block without pipeline", "{{block \"foo\"}}hello{{end}}",
       "template: block without pipeline:1: missing value for block clause"},
      {"bad escape", "{{\"\\q\"}}", "template: bad escape:1: invalid syntax"},
      {"huge integer", "{{99999999999999999999}}",
       "template: huge integer:1: integer overflow: \"99999999999999999999\""},
      {"complex", "{{1+2i}}", "template: complex:1: illegal number syntax: \"1+2i\""},
      {"long token", "{{printf \"x\" \"abcdefghijklmnop\" := }}",
       "template: long token:1: unexpected \":=\" in operand"},
      {"unrecognized", "{{\x01}}",
       "template: unrecognized:1: unrecognized character in action: U+0001"},
  };
  for (const ParseCase& c : cases) {
    bool ok;
    std::string got = ParseToString(c, &ok);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(ParseTest, DefineAndBlockMakeTrees) {
  TreeSet trees;
  ASSERT_FALSE(ParseTemplates("root", "{{define \"a\"}}A{{end}}{{block \"b\" .}}B{{end}}x", "", "",
                              HasFunction, &trees));
  ASSERT_EQ(trees.size(), 3u);
  EXPECT_EQ(trees.at("a")->root->String(), "A");
  EXPECT_EQ(trees.at("b")->root->String(), "B");
  EXPECT_EQ(trees.at("root")->root->String(), "{{template \"b\" .}}x");
}

TEST(ParseTest, BreakIsAnIdentifierWhenAFunctionHasItsName) {
  TreeSet trees;
  auto with_break = [](std::string_view n) { return n == "break"; };
  ASSERT_FALSE(ParseTemplates("", "{{break}}", "", "", with_break, &trees));
  EXPECT_EQ(trees.at("")->root->String(), "{{break}}");
}

TEST(ParseTest, CustomDelimiters) {
  TreeSet trees;
  ASSERT_FALSE(ParseTemplates("", "a <<.X>> {{.Y}}", "<<", ">>", HasFunction, &trees));
  EXPECT_EQ(trees.at("")->root->String(), "a {{.X}} {{.Y}}");
}

TEST(ParseTest, LongTokensAreCutInMessages) {
  TreeSet trees;
  std::optional<Error> err =
      ParseTemplates("", "{{template 123456789012345}}", "", "", HasFunction, &trees);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->text(), "template: :1: unexpected \"1234567890\"... in template clause");
  err = ParseTemplates("", "{{template end}}", "", "", HasFunction, &trees);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->text(), "template: :1: unexpected <end> in template clause");
}

TEST(ParseTest, NumbersCarryTheirForms) {
  TreeSet trees;
  ASSERT_FALSE(ParseTemplates("", "{{print 1 -1 1.5 0x10 'a' 1e3 0b11 0o17 017}}", "", "",
                              HasFunction, &trees));
  const auto* action = static_cast<const ActionNode*>(trees.at("")->root->nodes[0].get());
  const auto& args = action->pipe->cmds[0]->args;
  struct Want {
    bool is_int, is_uint, is_float;
    int64_t i;
    double f;
  } wants[] = {
      {true, true, true, 1, 1},   {true, false, true, -1, -1}, {false, false, true, 0, 1.5},
      {true, true, true, 16, 16}, {true, true, true, 97, 97},  {true, true, true, 1000, 1000},
      {true, true, true, 3, 3},   {true, true, true, 15, 15},  {true, true, true, 15, 15},
  };
  ASSERT_EQ(args.size(), 10u);
  for (size_t i = 0; i < 9; ++i) {
    const auto* n = static_cast<const NumberNode*>(args[i + 1].get());
    EXPECT_EQ(n->is_int, wants[i].is_int) << n->text;
    EXPECT_EQ(n->is_uint, wants[i].is_uint) << n->text;
    EXPECT_EQ(n->is_float, wants[i].is_float) << n->text;
    if (n->is_int) {
      EXPECT_EQ(n->int64, wants[i].i) << n->text;
    }
    EXPECT_EQ(n->float64, wants[i].f) << n->text;
  }
}

TEST(ParseTest, DeepNestingDoesNotExhaustTheStack) {
  std::string deep_ifs;
  for (int i = 0; i < 20000; ++i) deep_ifs += "{{if 1}}";
  deep_ifs += "x";
  for (int i = 0; i < 20000; ++i) deep_ifs += "{{end}}";
  TreeSet trees;
  EXPECT_FALSE(ParseTemplates("", deep_ifs, "", "", HasFunction, &trees));

  std::string parens = "{{print ";
  for (int i = 0; i < 9000; ++i) parens += "(print ";
  parens += "1";
  for (int i = 0; i < 9000; ++i) parens += ")";
  parens += "}}";
  trees.clear();
  EXPECT_FALSE(ParseTemplates("", parens, "", "", HasFunction, &trees));

  std::string too_deep = "{{print ";
  for (int i = 0; i < 10001; ++i) too_deep += "(";
  trees.clear();
  std::optional<Error> err = ParseTemplates("", too_deep, "", "", HasFunction, &trees);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->text(), "template: :1: max expression depth exceeded");
}

// Runs `fn` on a thread whose stack is far smaller than the depth of the
// trees below would need if they were walked by recursion.
void RunOnSmallStack(const std::function<void()>& fn) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

TEST(ParseTest, DeepTreesAreRenderedAndDestroyedWithoutDeepRecursion) {
  const int kDepth = 20000;
  // A chain of "else if" nests as deep as it is long, and the parser recurses
  // through it directly: long enough to need more than a thread's usual stack.
  const int kChain = 100000;
  std::string ifs, else_ifs = "{{if 0}}", parens = "{{print ";
  for (int i = 0; i < kDepth; ++i) ifs += "{{if 1}}";
  ifs += "x";
  for (int i = 0; i < kDepth; ++i) ifs += "{{end}}";
  for (int i = 0; i < kChain; ++i) else_ifs += "{{else if 0}}";
  else_ifs += "{{end}}";
  for (int i = 0; i < 9000; ++i) parens += "(print ";
  parens += "1";
  for (int i = 0; i < 9000; ++i) parens += ")";
  parens += "}}";

  // "else if" nests an if in an else list.
  std::string else_ifs_rendered;
  for (int i = 0; i < kChain; ++i) else_ifs_rendered += "{{if 0}}{{else}}";
  else_ifs_rendered += "{{if 0}}";
  for (int i = 0; i <= kChain; ++i) else_ifs_rendered += "{{end}}";

  const std::pair<const std::string*, const std::string*> cases[] = {
      {&ifs, &ifs}, {&else_ifs, &else_ifs_rendered}, {&parens, &parens}};
  for (const auto& [text, want] : cases) {
    auto trees = std::make_unique<TreeSet>();
    ASSERT_FALSE(ParseTemplates("", *text, "", "", HasFunction, trees.get()));
    std::string rendered;
    RunOnSmallStack([&] {
      rendered = trees->at("")->root->String();
      trees.reset();
    });
    EXPECT_FALSE(trees);
    EXPECT_TRUE(rendered == *want) << want->substr(0, 40);
  }
}

}  // namespace
}  // namespace tq::output::tmpl
