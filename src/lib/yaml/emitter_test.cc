#include "lib/yaml/emitter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>

namespace tq::lib::yaml {
namespace {

std::string EmitOrDie(const Node& node, int indent) {
  errors::Result<std::string> yaml = Emit(node, indent);
  EXPECT_TRUE(yaml.ok()) << yaml.error();
  return yaml.value_or("");
}

// The YAML line of a text written as the value of key k.
std::string ValueLine(const std::string& text, int indent = 4) {
  Node m = Node::Mapping();
  m.Add("k", Node::String(text));
  return EmitOrDie(m, indent);
}

TEST(Emit, TextScalarsPlainOrQuoted) {
  struct Case {
    std::string text;
    std::string yaml;  // after "k:"
  };
  const Case cases[] = {
      // plain would read back as another type: double quotes
      {"123", R"("123")"},
      {"-1", R"("-1")"},
      {"1e3", R"("1e3")"},
      {"0.5", R"("0.5")"},
      {".5", R"(".5")"},
      {"1_000", R"("1_000")"},
      {"0x1F", R"("0x1F")"},
      {"0o17", R"("0o17")"},
      {"08", R"("08")"},
      {"true", R"("true")"},
      {"True", R"("True")"},
      {"FALSE", R"("FALSE")"},
      {"null", R"("null")"},
      {"Null", R"("Null")"},
      {"~", R"("~")"},
      {"", R"("")"},
      {".inf", R"(".inf")"},
      {"-.Inf", R"("-.Inf")"},
      {".NaN", R"(".NaN")"},
      {"<<", R"("<<")"},
      {"2001-12-14", R"("2001-12-14")"},
      {"2024-01-02T03:04:05Z", R"("2024-01-02T03:04:05Z")"},
      // reads back as the same text: plain
      {"abc", "abc"},
      {"yes", "yes"},
      {"no", "no"},
      {"on", "on"},
      {"off", "off"},
      {"y", "y"},
      {"NaN", "NaN"},
      {"Infinity", "Infinity"},
      {"-Infinity", "-Infinity"},
      {"1e400", "1e400"},
      {"0x", "0x"},
      {"2001-12-14T21:59:43", "2001-12-14T21:59:43"},
      {"12:30", "12:30"},
      {"a:b", "a:b"},
      {"a#b", "a#b"},
      {"-x", "-x"},
      {"?x", "?x"},
      {":x", ":x"},
      {"x]", "x]"},
      {"it's", "it's"},
      {"a\\b", "a\\b"},
      {"<x>", "<x>"},
      {"a b  c", "a b  c"},
      {"--x", "--x"},
      {"é", "é"},
      {"日本語", "日本語"},
      {"\u00a0", "\u00a0"},
      // plain cannot carry it: single quotes
      {"-", "'-'"},
      {"- x", "'- x'"},
      {"a: b", "'a: b'"},
      {"a:", "'a:'"},
      {"#x", "'#x'"},
      {"a #b", "'a #b'"},
      {"@x", "'@x'"},
      {"`x", "'`x'"},
      {" lead", "' lead'"},
      {"trail ", "'trail '"},
      {"? x", "'? x'"},
      {"[x", "'[x'"},
      {"]x", "']x'"},
      {",x", "',x'"},
      {"{a}", "'{a}'"},
      {"*a", "'*a'"},
      {"&a", "'&a'"},
      {"!a", "'!a'"},
      {"|a", "'|a'"},
      {">a", "'>a'"},
      {"%a", "'%a'"},
      {"'a", "'''a'"},
      {"\"a", "'\"a'"},
      {"---", "'---'"},
      {"...", "'...'"},
      {"----x", "'----x'"},
      {"@type", "'@type'"},
      // characters single quotes cannot hold: double quotes with escapes
      {"tab\tin", R"("tab\tin")"},
      {std::string("a\0b", 3), R"("a\0b")"},
      {"\x01", R"("\x01")"},
      {"\x07\x08\x0b\x0c\x1b", R"("\a\b\v\f\e")"},
      {"\x7f", R"("\x7F")"},
      {"\u0080", R"("\x80")"},
      {"\u0085", R"("\N")"},
      {"\ufeff", R"("\uFEFF")"},
      {"\ufffe", R"("\uFFFE")"},
      {"😀", R"("\U0001F600")"},
      {"a\"\tb\\", R"("a\"\tb\\")"},
      {" \t", R"(" \t")"},
      {"a\rb", R"("a\rb")"},
      {"a\r\nb", R"("a\r\nb")"},
      {"x\u2028y", R"("x\Ly")"},
      {"x\u2029", R"("x\P")"},
      // a line feed that a literal block cannot carry
      {"a \nb", R"("a \nb")"},
      {"a\n ", R"("a\n ")"},
      {"a\n\tb ", R"("a\n\tb ")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueLine(c.text), "k: " + c.yaml + "\n") << '"' << c.text << '"';
    EXPECT_EQ(ValueLine(c.text, 2), "k: " + c.yaml + "\n") << '"' << c.text << '"';
  }
}

TEST(Emit, LongTextsAreNotFolded) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word ";
  text += "end";
  EXPECT_EQ(ValueLine(text), "k: " + text + "\n");
  EXPECT_EQ(ValueLine("x: " + text), "k: 'x: " + text + "'\n");
  EXPECT_EQ(ValueLine("\t" + text), "k: \"\\t" + text + "\"\n");
}

TEST(Emit, LiteralBlocks) {
  struct Case {
    std::string text;
    std::string indent4;
    std::string indent2;
  };
  const Case cases[] = {
      {"multi\nline", "k: |-\n    multi\n    line\n", "k: |-\n  multi\n  line\n"},
      {"a\n", "k: |\n    a\n", "k: |\n  a\n"},
      {"a\n\n", "k: |+\n    a\n\n", "k: |+\n  a\n\n"},
      {"\n", "k: |4+\n\n", "k: |2+\n\n"},
      {"\na", "k: |4-\n\n    a\n", "k: |2-\n\n  a\n"},
      {" a\nb", "k: |4-\n     a\n    b\n", "k: |2-\n   a\n  b\n"},
      {"a\n\nb\n", "k: |\n    a\n\n    b\n", "k: |\n  a\n\n  b\n"},
      {"a\tb\nc", "k: |-\n    a\tb\n    c\n", "k: |-\n  a\tb\n  c\n"},
      {"123\ntrue", "k: |-\n    123\n    true\n", "k: |-\n  123\n  true\n"},
      {"- a\n# b", "k: |-\n    - a\n    # b\n", "k: |-\n  - a\n  # b\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueLine(c.text, 4), c.indent4) << '"' << c.text << '"';
    EXPECT_EQ(ValueLine(c.text, 2), c.indent2) << '"' << c.text << '"';
  }
}

TEST(Emit, LiteralBlockFollowedByKeys) {
  Node m = Node::Mapping();
  m.Add("a", Node::String("x\n\n"));
  m.Add("b", Node::String("y\n"));
  m.Add("c", Node::String("z"));
  EXPECT_EQ(EmitOrDie(m, 2), "a: |+\n  x\n\nb: |\n  y\nc: z\n");
}

// The indentation indicator counts from the enclosing block, so that the text reads back
// where it is nested at other columns than multiples of the width.
TEST(Emit, IndentationIndicatorInNestedBlocks) {
  Node seq = Node::Sequence();
  seq.Append(Node::String(" a\nb"));
  Node item = Node::Mapping();
  item.Add("x", Node::Plain("1"));
  item.Add("d", Node::String(" a\nb"));
  seq.Append(std::move(item));
  EXPECT_EQ(EmitOrDie(seq, 4), "- |2-\n   a\n  b\n- x: 1\n  d: |2-\n     a\n    b\n");
  EXPECT_EQ(EmitOrDie(seq, 2), "- |2-\n   a\n  b\n- x: 1\n  d: |2-\n     a\n    b\n");
}

Node SampleTree() {
  Node inner = Node::Mapping();
  inner.Add("b", Node::Plain("1"));
  Node c = Node::Sequence();
  c.Append(Node::Plain("1"));
  c.Append(Node::Plain("2"));
  inner.Add("c", std::move(c));
  Node f = Node::Sequence();
  Node g = Node::Mapping();
  g.Add("g", Node::Plain("1"));
  Node deep = Node::Mapping();
  deep.Add("x", Node::Bool(true));
  g.Add("h", std::move(deep));
  f.Append(std::move(g));
  Node pair = Node::Sequence();
  pair.Append(Node::Plain("3"));
  pair.Append(Node::Null());
  f.Append(std::move(pair));
  f.Append(Node::Sequence());
  f.Append(Node::Mapping());
  Node root = Node::Mapping();
  root.Add("a", std::move(inner));
  root.Add("d", Node::Sequence());
  root.Add("e", Node::Mapping());
  root.Add("f", std::move(f));
  return root;
}

TEST(Emit, NestedCollections) {
  EXPECT_EQ(EmitOrDie(SampleTree(), 4),
            "a:\n"
            "    b: 1\n"
            "    c:\n"
            "        - 1\n"
            "        - 2\n"
            "d: []\n"
            "e: {}\n"
            "f:\n"
            "    - g: 1\n"
            "      h:\n"
            "        x: true\n"
            "    - - 3\n"
            "      - null\n"
            "    - []\n"
            "    - {}\n");
  EXPECT_EQ(EmitOrDie(SampleTree(), 2),
            "a:\n"
            "  b: 1\n"
            "  c:\n"
            "    - 1\n"
            "    - 2\n"
            "d: []\n"
            "e: {}\n"
            "f:\n"
            "  - g: 1\n"
            "    h:\n"
            "      x: true\n"
            "  - - 3\n"
            "    - null\n"
            "  - []\n"
            "  - {}\n");
  EXPECT_EQ(EmitOrDie(SampleTree(), 3),
            "a:\n"
            "   b: 1\n"
            "   c:\n"
            "      - 1\n"
            "      - 2\n"
            "d: []\n"
            "e: {}\n"
            "f:\n"
            "   - g: 1\n"
            "     h:\n"
            "      x: true\n"
            "   - - 3\n"
            "     - null\n"
            "   - []\n"
            "   - {}\n");
}

TEST(Emit, TopLevelValues) {
  EXPECT_EQ(EmitOrDie(Node::Null(), 4), "null\n");
  EXPECT_EQ(EmitOrDie(Node::String("123"), 4), "\"123\"\n");
  EXPECT_EQ(EmitOrDie(Node::String("a\nb"), 4), "|-\n    a\n    b\n");
  EXPECT_EQ(EmitOrDie(Node::String("a\nb"), 2), "|-\n  a\n  b\n");
  EXPECT_EQ(EmitOrDie(Node::Sequence(), 4), "[]\n");
  EXPECT_EQ(EmitOrDie(Node::Mapping(), 4), "{}\n");
  Node seq = Node::Sequence();
  seq.Append(Node::String("a"));
  Node nested = Node::Sequence();
  nested.Append(Node::String("b"));
  seq.Append(std::move(nested));
  EXPECT_EQ(EmitOrDie(seq, 4), "- a\n- - b\n");
}

TEST(Emit, Keys) {
  Node m = Node::Mapping();
  m.Add("123", Node::Plain("1"));
  m.Add("@type", Node::String("x"));
  m.Add("", Node::Plain("2"));
  m.Add("a b", Node::Plain("3"));
  m.Add("yes", Node::Plain("4"));
  m.Add(Node::Plain(""), Node::Plain("5"));
  m.Add("dup", Node::Plain("6"));
  m.Add("dup", Node::Plain("7"));
  m.Add("tab\tkey", Node::Plain("8"));
  EXPECT_EQ(EmitOrDie(m, 4),
            "\"123\": 1\n"
            "'@type': x\n"
            "\"\": 2\n"
            "a b: 3\n"
            "yes: 4\n"
            "'': 5\n"
            "dup: 6\n"
            "dup: 7\n"
            "\"tab\\tkey\": 8\n");
}

TEST(Emit, KeysThatCannotBeInline) {
  std::string long_key(129, 'k');
  Node m = Node::Mapping();
  m.Add(std::string(128, 'k'), Node::Plain("1"));
  m.Add(long_key, Node::Plain("2"));
  m.Add("a\nb", Node::String("v"));
  Node list = Node::Sequence();
  list.Append(Node::Plain("3"));
  m.Add("c\n", std::move(list));
  EXPECT_EQ(EmitOrDie(m, 4), std::string(128, 'k') +
                                 ": 1\n"
                                 "? " +
                                 long_key +
                                 "\n"
                                 ": 2\n"
                                 "? |-\n"
                                 "    a\n"
                                 "    b\n"
                                 ": v\n"
                                 "? |\n"
                                 "    c\n"
                                 ":   - 3\n");
}

TEST(Emit, CompatStringsAlsoQuoteOldForms) {
  struct Case {
    std::string text;
    std::string yaml;
  };
  const Case cases[] = {
      {"yes", R"("yes")"}, {"No", R"("No")"},     {"on", R"("on")"},   {"OFF", R"("OFF")"},
      {"y", R"("y")"},     {"1:30", R"("1:30")"}, {"123", R"("123")"}, {"true", R"("true")"},
      {"abc", "abc"},      {"yess", "yess"},      {"a: b", "'a: b'"},  {"", R"("")"},
  };
  for (const Case& c : cases) {
    Node m = Node::Mapping();
    m.Add("k", Node::CompatString(c.text));
    EXPECT_EQ(EmitOrDie(m, 2), "k: " + c.yaml + "\n") << c.text;
  }
}

TEST(Emit, PlainScalarsKeepTheirSpelling) {
  Node m = Node::Mapping();
  m.Add("a", Node::Plain("1.50"));
  m.Add("b", Node::Plain("-0"));
  m.Add("c", Node::Plain("1E+10"));
  m.Add("d", Node::Bool(false));
  m.Add("e", Node::Null());
  EXPECT_EQ(EmitOrDie(m, 2), "a: 1.50\nb: -0\nc: 1E+10\nd: false\ne: null\n");
}

TEST(Emit, RequestedStyles) {
  struct Case {
    ScalarStyle style;
    std::string text;
    std::string yaml;
  };
  const Case cases[] = {
      {ScalarStyle::kDoubleQuoted, "abc", R"("abc")"},
      {ScalarStyle::kSingleQuoted, "abc", "'abc'"},
      {ScalarStyle::kSingleQuoted, "it's", "'it''s'"},
      {ScalarStyle::kSingleQuoted, "a\tb", R"("a\tb")"},
      {ScalarStyle::kSingleQuoted, "a\nb", "'a\n\n    b'"},
      {ScalarStyle::kLiteral, "abc", "|-\n    abc"},
      {ScalarStyle::kLiteral, "abc ", "\"abc \""},
  };
  for (const Case& c : cases) {
    Node m = Node::Mapping();
    m.Add("k", Node::String(c.text).SetStyle(c.style));
    EXPECT_EQ(EmitOrDie(m, 4), "k: " + c.yaml + "\n") << c.text;
  }
}

TEST(Emit, Errors) {
  Node m = Node::Mapping();
  m.Add("k", Node::String("bad\xff"));
  EXPECT_EQ(Emit(m, 4).error().Text(), "yaml: cannot marshal invalid UTF-8 data as !!str");
  Node bad_key = Node::Mapping();
  bad_key.Add("\xc3", Node::Plain("1"));
  EXPECT_EQ(Emit(bad_key, 4).error().Text(), "yaml: cannot marshal invalid UTF-8 data as !!str");
  Node list_key = Node::Mapping();
  list_key.Add(Node::Sequence(), Node::Plain("1"));
  EXPECT_EQ(Emit(list_key, 4).error().Text(), "yaml: mapping keys must be scalars");
}

TEST(Emit, IndentWidths) {
  EXPECT_EQ(EffectiveIndent(0), 4);
  EXPECT_EQ(EffectiveIndent(1), 2);
  EXPECT_EQ(EffectiveIndent(2), 2);
  EXPECT_EQ(EffectiveIndent(9), 9);
  EXPECT_EQ(EffectiveIndent(10), 2);
  EXPECT_EXIT(EffectiveIndent(-1), testing::ExitedWithCode(2),
              "^panic: yaml: cannot indent to a negative number of spaces\n$");
}

// Runs fn on a thread whose stack holds a few hundred small frames at most.
void RunOnSmallStack(const std::function<void()>& fn) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

TEST(Emit, DeepNestingNeedsNoDeepStack) {
  // As deep as the readers accept; built and freed on this thread, written on the small one.
  Node sequences = Node::Sequence();
  Node* last = &sequences;
  for (int i = 1; i < 10000; ++i) last = &last->Append(Node::Sequence());
  std::string sequences_yaml;
  for (int i = 0; i < 9999; ++i) sequences_yaml += "- ";
  sequences_yaml += "[]\n";

  // Every mapping level indents further, so fewer of them keep the text small.
  Node mappings = Node::Mapping();
  last = &mappings;
  std::string mappings_yaml;
  for (int i = 0; i < 2000; ++i) {
    last = &last->Add("k", i + 1 < 2000 ? Node::Mapping() : Node::Plain("1"));
    mappings_yaml += std::string(2 * i, ' ') + (i + 1 < 2000 ? "k:\n" : "k: 1\n");
  }

  std::string got_sequences;
  std::string got_mappings;
  RunOnSmallStack([&] {
    got_sequences = Emit(sequences, 2).value_or("error");
    got_mappings = Emit(mappings, 2).value_or("error");
  });
  EXPECT_EQ(got_sequences, sequences_yaml);
  EXPECT_EQ(got_mappings, mappings_yaml);
}

}  // namespace
}  // namespace tq::lib::yaml
