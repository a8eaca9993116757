#include "flags/shorthand/parser.h"

#include <gtest/gtest.h>

namespace tq::flags::shorthand {
namespace {

// A compact spelling of a parsed tree: text in quotes, booleans bare, lists
// in [], objects in {} with keys sorted as parsed.
std::string Show(const ShorthandValue& v) {
  switch (v.kind) {
    case ShorthandValue::Kind::kText:
      return "'" + v.text + "'";
    case ShorthandValue::Kind::kBool:
      return v.boolean ? "true" : "false";
    case ShorthandValue::Kind::kList: {
      std::string out = "[";
      for (size_t i = 0; i < v.items.size(); ++i) out += (i ? " " : "") + Show(v.items[i]);
      return out + "]";
    }
    case ShorthandValue::Kind::kObject: {
      std::string out = "{";
      for (size_t i = 0; i < v.members.size(); ++i) {
        out += (i ? " " : "") + v.members[i].first + ":" + Show(v.members[i].second);
      }
      return out + "}";
    }
  }
  return "";
}

TEST(ShorthandParseTest, Values) {
  struct Case {
    std::string text;
    ShorthandTarget target;
    std::string want;
  };
  const auto kObj = ShorthandTarget::kObject;
  const auto kList = ShorthandTarget::kList;
  std::vector<Case> cases = {
      {"", kObj, "{}"},
      {"   ", kObj, "{}"},
      {"", kList, "[]"},
      {"name=web", kObj, "{name:'web'}"},
      {" {name=web} ", kObj, "{name:'web'}"},
      {"{a=1},{a=2}", kList, "[{a:'1'} {a:'2'}]"},
      {"a=1,b=2", kObj, "{a:'1' b:'2'}"},
      {"a=1,2,b=3", kObj, "{a:['1' '2'] b:'3'}"},
      {"a=1,2", kObj, "{a:['1' '2']}"},
      {"a=x y  ", kObj, "{a:'x y'}"},
      {"a=x\u00a0", kObj, "{a:'x'}"},
      {"a=b=c\"d\\e", kObj, "{a:'b=c\"d\\e'}"},
      {"a='x,y'", kObj, "{a:'x,y'}"},
      {"a=\"x,y\"", kObj, "{a:'x,y'}"},
      {"a=x\\,y", kObj, "{a:'x,y'}"},
      {"a='x\\,y'", kObj, "{a:'x\\,y'}"},
      {"a='it\\'s'", kObj, "{a:'it's'}"},
      {"a=\"\\t\\n\\\"\"", kObj, "{a:'\t\n\"'}"},
      {"a=true,b=false,c=True,d='true',e=\"false\"", kObj,
       "{a:true b:false c:'True' d:'true' e:'false'}"},
      {"a=[],b={}", kObj, "{a:[] b:{}}"},
      {"a=[1, [2], {c=3}]", kObj, "{a:['1' ['2'] {c:'3'}]}"},
      {"x={a=1,a=2}", kObj, "{x:{a:'2'}}"},
      {"'my key'=1", kObj, "{my key:'1'}"},
      {"k.-_#/:=v", kObj, "{k.-_#/::'v'}"},
      {"zones=[a,b],labels={env=prod,team=core}", kObj,
       "{zones:['a' 'b'] labels:{env:'prod' team:'core'}}"},
      {"[a]", kList, "['a']"},
      {"a=1=2,b", kObj, "{a:['1=2' 'b']}"},
  };
  for (const Case& c : cases) {
    auto r = ParseShorthand(c.text, c.target);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
    EXPECT_EQ(Show(r.value()), c.want) << c.text;
  }
}

TEST(ShorthandParseTest, ErrorsWithCaret) {
  struct Case {
    std::string text;
    ShorthandTarget target;
    std::string want;
  };
  const auto kObj = ShorthandTarget::kObject;
  const auto kList = ShorthandTarget::kList;
  std::vector<Case> cases = {
      {"{a=}", kObj, "{a=}\n   ^ non empty value is expected"},
      {"a=", kObj, "{a=}\n   ^ non empty value is expected"},
      {"a=\"\"", kObj, "{a=\"\"}\n     ^ non empty value is expected"},
      {"{a=1,}", kObj, "{a=1,}\n     ^ non empty value is expected"},
      {"x={a=1,}", kObj, "{x={a=1,}}\n        ^ non empty key is expected"},
      {"{a=1,a=2}", kObj, "{a=1,a=2}\n     ^ duplicate key"},
      {"{a=1}x", kObj, "{a=1}x\n     ^ expected EOF here"},
      {"my key=1", kObj, "{my key=1}\n    ^ expected '=' here"},
      {"a=1,[2]", kObj, "{a=1,[2]}\n     ^ non empty key is expected"},
      {"a=\"\\q\"", kObj, "{a=\"\\q\"}\n     ^ unknown escaped symbol"},
      {"x={a=1}=", kObj, "{x={a=1}=}\n        ^ expected at least 2 csv values before '='"},
      {"x={a=[1] b=2}", kObj, "{x={a=[1] b=2}}\n          ^ expected ',' here"},
      {"[[a] b]", kList, "[[a] b]\n     ^ expected ',' here"},
      {"[a", kList, "[a\n  ^ expected ',' here"},
      {"a='x", kObj, "{a='x}\n      ^ EOF"},
      {"[a]", kObj, "{[a]}\n ^ non empty key is expected"},
      {"x", ShorthandTarget::kOther, "x\n^ expected '{' here"},
      // Lines around the failing one are kept; tabs stay in the marker line. A
      // duplicate key is reported one byte after the end of the previous pair.
      {"{\n\ta=1,\n\ta=2\n}", kObj, "{\n\ta=1,\n\t    ^ duplicate key\n\ta=2\n}"},
      // The column counts bytes.
      {"{a=é,}", kObj, "{a=é,}\n      ^ non empty value is expected"},
      {"{é=1}", kObj, "{é=1}\n ^ non empty key is expected"},
  };
  for (const Case& c : cases) {
    auto r = ParseShorthand(c.text, c.target);
    if (r.ok()) {
      ADD_FAILURE() << c.text << " parsed";
      continue;
    }
    EXPECT_EQ(r.error().Text(), c.want) << c.text;
    EXPECT_NE(lib::errors::As<ShorthandParseError>(r.error()), nullptr) << c.text;
  }
}

TEST(ShorthandParseTest, BareErrors) {
  // Input ending inside a key or before a list element: the bare end of input.
  for (auto [text, target] : std::vector<std::pair<std::string, ShorthandTarget>>{
           {"[1,", ShorthandTarget::kList}, {"{abc", ShorthandTarget::kObject}}) {
    auto r = ParseShorthand(text, target);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error(), ErrEof()) << text;
  }
  auto r = ParseShorthand("a=\xff", ShorthandTarget::kObject);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Text(), "bad encoded string provided");
  r = ParseShorthand("{a=1", ShorthandTarget::kObject);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(lib::errors::Is(r.error(), ErrEof()));
}

}  // namespace
}  // namespace tq::flags::shorthand
