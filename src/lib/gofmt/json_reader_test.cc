#include "lib/gofmt/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace tq::lib::gofmt {
namespace {

using Code = JsonFault::Code;

TEST(ReadJson, KeepsOrderRepeatsLiteralsAndRanges) {
  const std::string_view text = R"( {"b": [1.50, -0, 1e3], "a": "x\u00e9", "b": null} )";
  JsonValue v;
  JsonFault fault;
  ASSERT_TRUE(ReadJson(text, {}, &v, &fault));
  ASSERT_EQ(v.members.size(), 3u);
  EXPECT_EQ(v.members[0].first, "b");
  EXPECT_EQ(v.members[1].first, "a");
  EXPECT_EQ(v.members[1].second.text, "xé");
  EXPECT_TRUE(v.Find("b")->is_null());  // the last of a repeated name
  const JsonValue& list = v.members[0].second;
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[0].text, "1.50");
  EXPECT_EQ(list.items[1].text, "-0");
  EXPECT_EQ(text.substr(v.begin, v.end - v.begin), text.substr(1, text.size() - 2));
  EXPECT_EQ(text.substr(list.begin, list.end - list.begin), "[1.50, -0, 1e3]");
}

// The options are what the callers differ in: each case reads once without
// and once with them.
TEST(ReadJson, Options) {
  struct Case {
    std::string_view text;
    JsonReadOptions options;
    std::string plain;  // the string read without options, or "!" for a fault
    Code code;          // the fault with the options
    size_t pos;
  };
  const Case cases[] = {
      {R"("\ud800")", {.refuse_lone_surrogates = true}, "\xEF\xBF\xBD", Code::kLoneSurrogate, 7},
      {R"("\udc00x")", {.refuse_lone_surrogates = true}, "\xEF\xBF\xBDx", Code::kLoneSurrogate,
       7},
      {R"("\ud800\u0041")", {.refuse_lone_surrogates = true}, "\xEF\xBF\xBD" "A",
       Code::kLoneSurrogate, 7},
      {"\"a\tb\"", {.allow_tab_in_strings = true}, "!", Code::kControlInString, 2},
  };
  for (const Case& c : cases) {
    JsonValue v;
    JsonFault fault;
    const bool ok = ReadJson(c.text, {}, &v, &fault);
    if (c.plain == "!") {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_EQ(fault.code, c.code) << c.text;
      EXPECT_EQ(fault.pos, c.pos) << c.text;
      EXPECT_TRUE(ReadJson(c.text, c.options, &v, &fault)) << c.text;
      continue;
    }
    ASSERT_TRUE(ok) << c.text;
    EXPECT_EQ(v.text, c.plain) << c.text;
    EXPECT_FALSE(ReadJson(c.text, c.options, &v, &fault)) << c.text;
    EXPECT_EQ(fault.code, c.code) << c.text;
    EXPECT_EQ(fault.pos, c.pos) << c.text;
  }
}

TEST(ReadJson, RefusedRepeatedNameNamesItsMember) {
  JsonValue v;
  JsonFault fault;
  const std::string_view text = R"({"x": [0, {"a~/": 1, "a~/": 2}]})";
  ASSERT_TRUE(ReadJson(text, {}, &v, &fault));
  ASSERT_FALSE(ReadJson(text, {.refuse_duplicate_names = true}, &v, &fault));
  EXPECT_EQ(fault.code, Code::kDuplicateName);
  EXPECT_EQ(fault.name, "a~/");
  EXPECT_EQ(fault.pointer, "/x/1/a~0~1");
}

TEST(ReadJson, Faults) {
  struct Case {
    std::string_view text;
    Code code;
    size_t pos;
  };
  const Case cases[] = {
      {"", Code::kBeginningOfValue, 0},
      {"[1,]", Code::kBeginningOfValue, 3},
      {"nul", Code::kLiteral, 3},
      {"-x", Code::kNumberAfterMinus, 1},
      {"1.e", Code::kNumberAfterPoint, 2},
      {"1e+", Code::kNumberExponent, 3},
      {"\"ab", Code::kStringEnd, 3},
      {"\"a\\", Code::kStringEnd, 3},
      {"\"a\nb\"", Code::kControlInString, 2},
      {"\"\\x\"", Code::kEscape, 2},
      {"\"\\u12x4\"", Code::kHexEscape, 5},
      {"\"\xff\"", Code::kInvalidUtf8, 1},
      {"{1:2}", Code::kObjectKey, 1},
      {"{\"a\" 1}", Code::kAfterObjectKey, 5},
      {"{\"a\":1 2}", Code::kAfterObjectValue, 7},
      {"[1 2]", Code::kAfterArrayElement, 3},
      {"1 2", Code::kAfterTopLevel, 2},
  };
  for (const Case& c : cases) {
    JsonValue v;
    JsonFault fault;
    EXPECT_FALSE(ReadJson(c.text, {}, &v, &fault)) << c.text;
    EXPECT_EQ(fault.code, c.code) << c.text;
    EXPECT_EQ(fault.pos, c.pos) << c.text;
  }
}

// Go's limit counts nested arrays and objects, not the scalars inside them.
TEST(ReadJson, NestingLimit) {
  JsonValue v;
  JsonFault fault;
  EXPECT_TRUE(ReadJson(std::string(10000, '[') + "1" + std::string(10000, ']'), {}, &v, &fault));
  EXPECT_FALSE(ReadJson(std::string(10001, '[') + std::string(10001, ']'), {}, &v, &fault));
  EXPECT_EQ(fault.code, Code::kMaxDepth);
  EXPECT_EQ(fault.pos, 10000u);
}

}  // namespace
}  // namespace tq::lib::gofmt
