#include "lib/yaml/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace tq::lib::yaml {
namespace {

Node ReadOrDie(std::string_view json) {
  errors::Result<Node> node = ReadJSON(json);
  EXPECT_TRUE(node.ok()) << node.error();
  return node.value_or(Node::Sequence());
}

TEST(ReadJSON, KeepsOrderDuplicatesAndSpelling) {
  Node n = ReadOrDie(R"({"z": 1.0, "a": [-0, 1E+2, 1e400, true, false, null], "z": "x", "m": {}})");
  ASSERT_EQ(n.kind(), NodeKind::kMapping);
  ASSERT_EQ(n.size(), 4u);
  EXPECT_EQ(n.Key(0).value(), "z");
  EXPECT_EQ(n.Key(0).tag(), ScalarTag::kString);
  EXPECT_EQ(n.Item(0).value(), "1.0");
  EXPECT_EQ(n.Item(0).tag(), ScalarTag::kPlain);
  EXPECT_EQ(n.Key(1).value(), "a");
  EXPECT_EQ(n.Key(2).value(), "z");
  EXPECT_EQ(n.Item(2).value(), "x");
  EXPECT_EQ(n.Item(2).tag(), ScalarTag::kString);
  EXPECT_EQ(n.Key(3).value(), "m");
  EXPECT_EQ(n.Item(3).kind(), NodeKind::kMapping);
  EXPECT_TRUE(n.Item(3).empty());
  const Node& a = n.Item(1);
  ASSERT_EQ(a.kind(), NodeKind::kSequence);
  const char* spellings[] = {"-0", "1E+2", "1e400", "true", "false", "null"};
  ASSERT_EQ(a.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(a.Item(i).value(), spellings[i]);
    EXPECT_EQ(a.Item(i).tag(), ScalarTag::kPlain);
  }
}

TEST(ReadJSON, ResolvesEscapes) {
  struct Case {
    std::string_view json;
    std::string text;
  };
  const Case cases[] = {
      {R"("\u003cb\u003e \u0026")", "<b> &"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0000")", std::string("\0", 1)},
      {R"("\u00e9\u65e5")", "é日"},
      {R"("\ud83d\ude00")", "😀"},
      {R"("\u2028")", "\u2028"},
      {"\"raw\ttab\"", "raw\ttab"},
      {"\"日本\"", "日本"},
  };
  for (const Case& c : cases) {
    Node n = ReadOrDie(c.json);
    EXPECT_EQ(n.value(), c.text) << c.json;
    EXPECT_EQ(n.tag(), ScalarTag::kString) << c.json;
  }
}

TEST(ReadJSON, EmptyInputIsNull) {
  for (std::string_view json : {"", " \n\t\r\n"}) {
    Node n = ReadOrDie(json);
    EXPECT_EQ(n.value(), "null");
    EXPECT_EQ(n.tag(), ScalarTag::kPlain);
  }
}

TEST(ReadJSON, Errors) {
  struct Case {
    std::string json;
    std::string error;
  };
  const Case cases[] = {
      {"{", "yaml: line 1: did not find expected key"},
      {"{\"a\" 1}", "yaml: line 1: did not find expected ',' or '}'"},
      {"{\"a\": 1 \"b\": 2}", "yaml: line 1: did not find expected ',' or '}'"},
      {"{a: 1}", "yaml: line 1: did not find expected key"},
      {"[1,", "yaml: line 1: did not find expected node content"},
      {"[1 2]", "yaml: line 1: did not find expected ',' or ']'"},
      {"[1,]", "yaml: line 1: did not find expected node content"},
      {"tru", "yaml: line 1: did not find expected node content"},
      {"-", "yaml: line 1: did not find expected node content"},
      {"1.", "yaml: line 1: did not find expected node content"},
      {"1 2", "yaml: line 1: did not find expected <document start>"},
      {"{}\n\n}", "yaml: line 3: did not find expected <document start>"},
      {"{\n\"a\":\n}", "yaml: line 3: did not find expected node content"},
      {"\"abc", "yaml: line 1: found unexpected end of stream"},
      {"\"a\\x\"", "yaml: line 1: found unknown escape character"},
      {"\"\\u12\"", "yaml: line 1: did not find expected hexdecimal number"},
      {"\"\\ud800\"", "yaml: line 1: found invalid Unicode character escape code"},
      {"\"\\ud800\\u0041\"", "yaml: line 1: found invalid Unicode character escape code"},
      {"\"\\udc00\"", "yaml: line 1: found invalid Unicode character escape code"},
      {"\"a\nb\"", "yaml: line 1: control characters are not allowed"},
      {"\"\xff\"", "yaml: invalid UTF-8 octet sequence"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadJSON(c.json).error().Text(), c.error) << c.json;
  }
}

TEST(ReadJSON, NestingLimit) {
  std::string ok = std::string(10000, '[') + std::string(10000, ']');
  EXPECT_TRUE(ReadJSON(ok).ok());
  std::string deep = std::string(10001, '[') + std::string(10001, ']');
  EXPECT_EQ(ReadJSON(deep).error().Text(), "yaml: line 1: exceeded max depth of 10000");
}

}  // namespace
}  // namespace tq::lib::yaml
