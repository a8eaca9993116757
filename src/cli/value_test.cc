#include "cli/value.h"

#include <gtest/gtest.h>

#include <memory>

#include "cli/slice_values.h"

namespace tq::cli {
namespace {

using Strings = std::vector<std::string>;

// Applies each occurrence in turn; returns the value's text, or the first failure's text.
std::string Apply(Value& v, const Strings& occurrences) {
  for (const std::string& o : occurrences) {
    Error err = v.Set(o);
    if (!err.ok()) return "error: " + err.message();
  }
  return v.String();
}

TEST(Values, TypeNamesAndDefaults) {
  struct Case {
    std::shared_ptr<Value> value;
    std::string_view type;
    std::string_view text;
  };
  int64_t i = 0;
  const Case cases[] = {
      {std::make_shared<BoolValue>(nullptr, false), "bool", "false"},
      {std::make_shared<StringValue>(nullptr, "x"), "string", "x"},
      {std::make_shared<IntValue<int64_t>>(&i, 5, "int"), "int", "5"},
      {std::make_shared<IntValue<int64_t>>(nullptr, -3, "int64"), "int64", "-3"},
      {std::make_shared<IntValue<uint16_t>>(nullptr, 7, "uint16"), "uint16", "7"},
      {std::make_shared<FloatValue<double>>(nullptr, 2.5), "float64", "2.5"},
      {std::make_shared<FloatValue<float>>(nullptr, 0.1f), "float32", "0.1"},
      {std::make_shared<CountValue>(nullptr, 0), "count", "0"},
      {std::make_shared<DurationValue>(nullptr, std::chrono::seconds(90)), "duration", "1m30s"},
      {std::make_shared<StringSliceValue>(nullptr, Strings{"a", "b c"}), "stringSlice", "[a,b c]"},
      {std::make_shared<StringArrayValue>(nullptr, Strings{"a,b"}), "stringArray", "[\"a,b\"]"},
      {std::make_shared<BoolSliceValue>(nullptr, std::vector<bool>{true}), "boolSlice", "[true]"},
      {std::make_shared<NumberSliceValue<int64_t>>(nullptr, std::vector<int64_t>{1, 2}, "intSlice",
                                                   &ParseIntSliceItem, &FormatIntItem),
       "intSlice", "[1,2]"},
      {std::make_shared<NumberSliceValue<double>>(nullptr, std::vector<double>{1.5}, "float64Slice",
                                                  &ParseFloat64SliceItem, &FormatFloat64Item),
       "float64Slice", "[1.500000]"},
      {std::make_shared<StringToStringValue>(
           nullptr, std::map<std::string, std::string>{{"b", "2"}, {"a", "x,y"}}),
       "stringToString", "[\"a=x,y\",b=2]"},
      {std::make_shared<StringToIntValue>(nullptr, std::map<std::string, int64_t>{{"a", 1}}),
       "stringToInt", "[a=1]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value->Type(), c.type);
    EXPECT_EQ(c.value->String(), c.text) << c.type;
  }
  EXPECT_EQ(i, 5);  // the default lands in the caller's variable at once
}

TEST(Values, ScalarOccurrences) {
  struct Case {
    std::shared_ptr<Value> value;
    Strings occurrences;
    std::string_view want;
  };
  const Case cases[] = {
      {std::make_shared<BoolValue>(nullptr, false), {"true", "F"}, "false"},
      {std::make_shared<BoolValue>(nullptr, false),
       {"yes"},
       "error: strconv.ParseBool: parsing \"yes\": invalid syntax"},
      {std::make_shared<IntValue<int64_t>>(nullptr, 0, "int"), {"0x10"}, "16"},
      // "int" is 64 bits wide, "int32" keeps its 32.
      {std::make_shared<IntValue<int64_t>>(nullptr, 0, "int"), {"3000000000"}, "3000000000"},
      {std::make_shared<IntValue<int64_t>>(nullptr, 0, "int"),
       {"-9223372036854775808"},
       "-9223372036854775808"},
      {std::make_shared<IntValue<int64_t>>(nullptr, 0, "int"),
       {"9223372036854775808"},
       "error: strconv.ParseInt: parsing \"9223372036854775808\": value out of range"},
      {std::make_shared<IntValue<int32_t>>(nullptr, 0, "int32"),
       {"3000000000"},
       "error: strconv.ParseInt: parsing \"3000000000\": value out of range"},
      {std::make_shared<IntValue<int8_t>>(nullptr, 0, "int8"), {"-128"}, "-128"},
      {std::make_shared<IntValue<uint64_t>>(nullptr, 0, "uint"),
       {"-1"},
       "error: strconv.ParseUint: parsing \"-1\": invalid syntax"},
      {std::make_shared<IntValue<uint64_t>>(nullptr, 0, "uint"),
       {"18446744073709551615"},
       "18446744073709551615"},
      {std::make_shared<IntValue<uint64_t>>(nullptr, 0, "uint"),
       {"18446744073709551616"},
       "error: strconv.ParseUint: parsing \"18446744073709551616\": value out of range"},
      {std::make_shared<IntValue<uint32_t>>(nullptr, 0, "uint32"),
       {"4294967296"},
       "error: strconv.ParseUint: parsing \"4294967296\": value out of range"},
      {std::make_shared<FloatValue<double>>(nullptr, 0), {"1e6"}, "1e+06"},
      {std::make_shared<CountValue>(nullptr, 0), {"+1", "+1", "+1"}, "3"},
      {std::make_shared<CountValue>(nullptr, 0), {"+1", "7"}, "7"},
      {std::make_shared<CountValue>(nullptr, 0), {"3000000000", "+1"}, "3000000001"},
      {std::make_shared<CountValue>(nullptr, 0),
       {"9223372036854775808"},
       "error: strconv.ParseInt: parsing \"9223372036854775808\": value out of range"},
      {std::make_shared<DurationValue>(nullptr, std::chrono::nanoseconds(0)), {"1.5h"}, "1h30m0s"},
      {std::make_shared<DurationValue>(nullptr, std::chrono::nanoseconds(0)),
       {"5"},
       "error: time: missing unit in duration \"5\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Apply(*c.value, c.occurrences), c.want) << c.value->Type();
  }
}

TEST(Values, ListsReplaceDefaultThenAppend) {
  Strings target;
  auto slice = std::make_shared<StringSliceValue>(&target, Strings{"default"});
  EXPECT_EQ(Apply(*slice, {"a,b", "\"c,d\",e", ""}), "[a,b,\"c,d\",e]");
  EXPECT_EQ(target, (Strings{"a", "b", "c,d", "e"}));

  auto array = std::make_shared<StringArrayValue>(nullptr, Strings{"default"});
  EXPECT_EQ(Apply(*array, {"a,b", "c"}), "[\"a,b\",c]");

  struct Case {
    std::shared_ptr<Value> value;
    Strings occurrences;
    std::string_view want;
  };
  const Case cases[] = {
      {std::make_shared<StringSliceValue>(nullptr, Strings{}),
       {"a\"b"},
       "error: parse error on line 1, column 2: bare \" in non-quoted-field"},
      {std::make_shared<StringSliceValue>(nullptr, Strings{"x"}), {""}, "[]"},
      {std::make_shared<NumberSliceValue<int64_t>>(nullptr, std::vector<int64_t>{9}, "intSlice",
                                                   &ParseIntSliceItem, &FormatIntItem),
       {"1,2", "3"},
       "[1,2,3]"},
      {std::make_shared<NumberSliceValue<int64_t>>(nullptr, std::vector<int64_t>{}, "intSlice",
                                                   &ParseIntSliceItem, &FormatIntItem),
       {"1,x"},
       "error: strconv.Atoi: parsing \"x\": invalid syntax"},
      {std::make_shared<NumberSliceValue<int64_t>>(nullptr, std::vector<int64_t>{}, "intSlice",
                                                   &ParseIntSliceItem, &FormatIntItem),
       {""},
       "error: strconv.Atoi: parsing \"\": invalid syntax"},
      {std::make_shared<NumberSliceValue<int64_t>>(nullptr, std::vector<int64_t>{}, "intSlice",
                                                   &ParseIntSliceItem, &FormatIntItem),
       {"3000000000,-3000000000"},
       "[3000000000,-3000000000]"},
      {std::make_shared<NumberSliceValue<int64_t>>(nullptr, std::vector<int64_t>{}, "intSlice",
                                                   &ParseIntSliceItem, &FormatIntItem),
       {"9223372036854775808"},
       "error: strconv.Atoi: parsing \"9223372036854775808\": value out of range"},
      {std::make_shared<NumberSliceValue<int32_t>>(nullptr, std::vector<int32_t>{}, "int32Slice",
                                                   &ParseInt32SliceItem, &FormatInt32Item),
       {"3000000000"},
       "error: strconv.ParseInt: parsing \"3000000000\": value out of range"},
      {std::make_shared<NumberSliceValue<int64_t>>(nullptr, std::vector<int64_t>{}, "int64Slice",
                                                   &ParseInt64SliceItem, &FormatIntItem),
       {"0x10,-1"},
       "[16,-1]"},
      {std::make_shared<NumberSliceValue<uint64_t>>(nullptr, std::vector<uint64_t>{}, "uintSlice",
                                                    &ParseUintSliceItem, &FormatUintItem),
       {"0x10"},
       "error: strconv.ParseUint: parsing \"0x10\": invalid syntax"},
      {std::make_shared<NumberSliceValue<uint64_t>>(nullptr, std::vector<uint64_t>{}, "uintSlice",
                                                    &ParseUintSliceItem, &FormatUintItem),
       {"18446744073709551615"},
       "[18446744073709551615]"},
      {std::make_shared<BoolSliceValue>(nullptr, std::vector<bool>{}),
       {"true, 'false'", "1"},
       "[true,false,true]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Apply(*c.value, c.occurrences), c.want) << c.value->Type();
  }
}

TEST(Values, Maps) {
  struct Case {
    Strings occurrences;
    std::string_view want;
  };
  const Case string_cases[] = {
      {{"a=1"}, "[a=1]"},
      {{"a=1,b=2", "b=3,c=4"}, "[a=1,b=3,c=4]"},
      {{"\"a=x,y\",b=2"}, "[\"a=x,y\",b=2]"},
      {{"a=x,y"}, "[\"a=x,y\"]"},  // one '=': the whole text is one pair
      {{"\"a=1\""}, "[a=1]"},
      {{"abc"}, "error: abc must be formatted as key=value"},
      {{"a=1,b=2,c"}, "error: c must be formatted as key=value"},
      {{"a=1,b"}, "[\"a=1,b\"]"},
  };
  for (const Case& c : string_cases) {
    StringToStringValue v(nullptr, {{"old", "x"}});
    EXPECT_EQ(Apply(v, c.occurrences), c.want) << c.occurrences[0];
  }
  const Case int_cases[] = {
      {{"a=1,b=2", "a=3"}, "[a=3,b=2]"},
      {{"a=x"}, "error: strconv.Atoi: parsing \"x\": invalid syntax"},
      {{"a=3000000000"}, "[a=3000000000]"},
      {{"a=9223372036854775808"},
       "error: strconv.Atoi: parsing \"9223372036854775808\": value out of range"},
      {{"a"}, "error: a must be formatted as key=value"},
  };
  for (const Case& c : int_cases) {
    StringToIntValue v(nullptr, {});
    EXPECT_EQ(Apply(v, c.occurrences), c.want) << c.occurrences[0];
  }
}

TEST(Values, SliceInterface) {
  StringSliceValue v(nullptr, {"a"});
  SliceValue& s = v;
  s.Append("b,c");
  EXPECT_EQ(s.GetSlice(), (Strings{"a", "b,c"}));
  s.Replace({"x"});
  EXPECT_EQ(v.String(), "[x]");
  NumberSliceValue<int64_t> ints(nullptr, {}, "intSlice", &ParseIntSliceItem, &FormatIntItem);
  EXPECT_EQ(ints.Append("q").message(), "strconv.Atoi: parsing \"q\": invalid syntax");
}

}  // namespace
}  // namespace tq::cli
