#include "view/value_types.h"

#include <gtest/gtest.h>

#include <cmath>

#include "schema/pool.h"
#include "view/test_util.h"

namespace tq::view {
namespace {

using testing::Msg;
using testing::Text;

struct Case {
  const char* type;     // short name after "google.protobuf." unless it has a dot
  const char* json;     // input
  const char* held;     // message after reading (protobuf text), or the error
  const char* written;  // JSON written back ("" to skip)
};

std::string Full(const char* type) {
  std::string t = type;
  return t.find('.') == std::string::npos ? "google.protobuf." + t : t;
}

TEST(ValueTypesTest, ReadAndWriteBack) {
  Case cases[] = {
      {"Duration", R"("1.5h")", "seconds: 5400", R"("1h30m0s")"},
      {"Duration", R"("-1.5s")", "seconds: -1 nanos: -500000000", R"("-1.5s")"},
      {"Duration", R"("300ms")", "nanos: 300000000", R"("300ms")"},
      {"Duration", R"("1d")", "parse duration \"1d\": time: unknown unit \"d\" in duration \"1d\"",
       ""},
      {"Duration", R"("5")", "parse duration \"5\": time: missing unit in duration \"5\"", ""},
      {"Duration", "90",
       "unmarshal types.Duration: json: cannot unmarshal number into Go value of type string", ""},
      {"Timestamp", R"("2024-05-01T10:20:30.25+03:00")", "seconds: 1714548030 nanos: 250000000",
       R"("2024-05-01T07:20:30Z")"},
      {"Timestamp", R"("2024-05-01T10:20:30")",
       "parse timestamp \"2024-05-01T10:20:30\": parsing time \"2024-05-01T10:20:30\" as "
       "\"2006-01-02T15:04:05Z07:00\": cannot parse \"\" as \"Z07:00\"",
       ""},
      {"google.type.TimeOfDay", R"("5:20:00")", "hours: 5 minutes: 20", R"("05:20:00")"},
      {"google.type.TimeOfDay", R"("05:20:00.5")", "hours: 5 minutes: 20", R"("05:20:00")"},
      {"google.type.TimeOfDay", R"("05:20")",
       "expect time of day in format HH:MM:SS: parsing time \"05:20\" as \"15:04:05\": invalid "
       "time of day",
       ""},
      {"google.type.TimeOfDay", R"("24:00:00")",
       "expect time of day in format HH:MM:SS: parsing time \"24:00:00\" as \"15:04:05\": invalid "
       "time of day",
       ""},
      {"Empty", "not json at all", "", "null"},
      {"Int64Value", "42", "value: 42", "42"},
      {"Int64Value", R"("42")",
       "unmarshal types.Int64: json: cannot unmarshal string into Go value of type int64", ""},
      {"Int64Value", "null", "", "0"},
      {"Int32Value", "2147483648",
       "unmarshal types.Int32: json: cannot unmarshal number 2147483648 into Go value of type "
       "int32",
       ""},
      {"Int32Value", "1.0",
       "unmarshal types.Int32: json: cannot unmarshal number 1.0 into Go value of type int32", ""},
      {"UInt32Value", "-1",
       "unmarshal types.UInt32: json: cannot unmarshal number -1 into Go value of type uint32", ""},
      {"UInt64Value", "18446744073709551615", "value: 18446744073709551615",
       "18446744073709551615"},
      {"BoolValue", R"("true")",
       "unmarshal types.Bool: json: cannot unmarshal string into Go value of type bool", ""},
      {"BoolValue", "true", "value: true", "true"},
      {"FloatValue", "1000000", "value: 1e+06", "1000000"},
      {"DoubleValue", "0.01", "value: 0.01", "0.01"},
      {"StringValue", R"("a<b")", "value: \"a<b\"", R"("a<b")"},
      {"BytesValue", R"("aGk=")", "value: \"hi\"", R"("aGk=")"},
      {"BytesValue", R"("aGk")", "unmarshal types.Bytes: illegal base64 data at input byte 3", ""},
      {"Struct", R"({"a":[1,"x"],"b":null})", "", R"({"a":[1,"x"],"b":null})"},
      {"ListValue", "[1,2,3]", "", "[1,2,3]"},
      {"Value", "null", "null_value: NULL_VALUE", "null"},
      {"google.rpc.Status", R"({"code":3,"message":"invalid argument"})",
       "code: 3 message: \"invalid argument\"", R"({"code":3,"message":"invalid argument"})"},
      {"Any", R"({"@type":"type.googleapis.com/tq.viewzoo.v1.Inner","label":"x"})",
       "type_url: \"type.googleapis.com/tq.viewzoo.v1.Inner\" value: \"\\n\\001x\"",
       R"({"@type":"type.googleapis.com/tq.viewzoo.v1.Inner","label":"x"})"},
  };
  for (const Case& c : cases) {
    auto m = Msg(Full(c.type));
    auto err = UnmarshalValue(c.json, m.get());
    if (err) {
      EXPECT_EQ(err.Text(), c.held) << c.type << " " << c.json;
      continue;
    }
    if (std::string(c.type).find("Struct") == std::string::npos &&
        std::string(c.type) != "ListValue") {
      EXPECT_EQ(Text(*m), c.held) << c.type << " " << c.json;
    }
    auto out = MarshalValue(m.get());
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(*out, c.written) << c.type << " " << c.json;
  }
}

TEST(ValueTypesTest, FailedReadLeavesTheMessageAlone) {
  auto d = Msg("google.protobuf.Duration", "seconds: 7");
  EXPECT_TRUE(UnmarshalValue(R"("xyz")", d.get()));
  EXPECT_EQ(Text(*d), "seconds: 7");
  auto w = Msg("google.protobuf.Int32Value", "value: 7");
  EXPECT_TRUE(UnmarshalValue("1.5", w.get()));
  EXPECT_EQ(Text(*w), "value: 7");
}

TEST(ValueTypesTest, WritingEdgeCasesAndTextForms) {
  // Beyond the int64 nanosecond range the duration saturates.
  auto d = Msg("google.protobuf.Duration", "seconds: 1000000000000");
  EXPECT_EQ(*MarshalValue(d.get()), R"("2562047h47m16.854775807s")");
  EXPECT_EQ(ValueString(d.get()), "2562047h47m16.854775807s");

  auto ts = Msg("google.protobuf.Timestamp", "seconds: 1714548030 nanos: 250000000");
  EXPECT_EQ(ValueString(ts.get()), "2024-05-01T07:20:30Z");
  EXPECT_EQ(TimestampPretty(ts.get()), "2024-05-01 07:20:30 +00");
  EXPECT_EQ(TimestampPretty(nullptr), "");

  auto tod = Msg("google.type.TimeOfDay", "hours: 24");
  EXPECT_EQ(*MarshalValue(tod.get()), R"("24:00:00")");

  auto f = Msg("google.protobuf.FloatValue", "value: 1000000");
  EXPECT_EQ(ValueString(f.get()), "1e+06");
  auto small = Msg("google.protobuf.DoubleValue", "value: 0.00001");
  EXPECT_EQ(ValueString(small.get()), "1e-05");

  auto nan = Msg("google.protobuf.DoubleValue");
  nan->GetReflection()->SetDouble(nan.get(), nan->GetDescriptor()->FindFieldByName("value"), NAN);
  auto out = MarshalValue(nan.get());
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().Text(), "marshal types.Double: json: unsupported value: NaN");

  auto empty_value = Msg("google.protobuf.Value");
  EXPECT_EQ(*MarshalValue(empty_value.get()), "null");
  EXPECT_EQ(*MarshalValue(nullptr), "null");
  EXPECT_EQ(ValueString(nullptr), "");
  EXPECT_EQ(ValueString(empty_value.get()), "");

  auto any =
      Msg("google.protobuf.Any", "type_url: 'type.googleapis.com/no.such.Type' value: '\\n\\001x'");
  EXPECT_EQ(ValueString(any.get()), "type.googleapis.com/no.such.Type");
  out = MarshalValue(any.get());
  ASSERT_FALSE(out.ok()) << *out;
  EXPECT_EQ(out.error().Text().rfind("marshal types.Any: ", 0), 0u) << out.error();
  EXPECT_TRUE(UnmarshalValue(R"({"@type":"type.googleapis.com/no.such.Type"})", any.get()));

  auto status = Msg("google.rpc.Status", "message: 'boom'");
  EXPECT_EQ(ValueString(status.get()), "boom");
}

TEST(ValueTypesTest, HelpWords) {
  const auto* ts = schema::FindMessage("google.protobuf.Timestamp");
  const auto* empty = schema::FindMessage("google.protobuf.Empty");
  const auto* inner = schema::FindMessage("tq.viewzoo.v1.Inner");
  EXPECT_TRUE(IsWellKnownType(ts));
  EXPECT_FALSE(IsWellKnownType(empty));
  EXPECT_FALSE(IsWellKnownType(inner));
  EXPECT_TRUE(IsWellKnownType(schema::FindMessage("google.protobuf.UInt64Value")));
  EXPECT_FALSE(IsWellKnownType(schema::FindMessage("google.protobuf.FieldMask")));
  EXPECT_EQ(CliTypeName(ValueType::kTimestamp), "timestamp");
  EXPECT_EQ(CliTypeName(ValueType::kInt64), "integer");
  EXPECT_EQ(CliTypeName(ValueType::kUInt32), "uint");
  EXPECT_EQ(CliTypeName(ValueType::kDouble), "float64");
  EXPECT_EQ(CliTypeName(ValueType::kEmpty), "");
  EXPECT_EQ(ShorthandHelp(ValueType::kAny),
            "JSON-encoded google.protobuf.Any (must include \"@type\")");
  EXPECT_EQ(ShorthandHelp(ValueType::kTimeOfDay), "timeOfDay");
  EXPECT_EQ(ShorthandHelp(ValueType::kInt64), "");
  EXPECT_EQ(Example(ValueType::kDuration), "1h30m");
  EXPECT_EQ(Example(ValueType::kValue), "\"any JSON value\"");
  EXPECT_EQ(Example(ValueType::kStatus), "{\"code\": 3, \"message\": \"invalid argument\"}");
}

}  // namespace
}  // namespace tq::view

namespace tq::view {
namespace {

TEST(ValueTypesTest, SpecialExamples) {
  const auto* thing = schema::FindMessage("tq.viewzoo.v1.Thing");
  struct {
    const char* field;
    const char* want;  // "" for none
  } cases[] = {
      {"timeout", R"("0s")"},
      {"at", R"("00:00:00")"},
      {"created_at", R"("1970-01-01T00:00:00Z")"},
      {"nothing", "null"},
      {"color", R"("COLOR_UNSPECIFIED | BLUE | RED")"},
      {"colors", R"("COLOR_UNSPECIFIED | BLUE | RED")"},
      {"inner", ""},
      {"wrapped", ""},
      {"id", ""},
  };
  for (const auto& c : cases) {
    auto got = SpecialExample(thing->FindFieldByName(c.field));
    EXPECT_EQ(got.value_or(""), c.want) << c.field;
  }
}

}  // namespace
}  // namespace tq::view
