#include "view/json_reader.h"

#include <gtest/gtest.h>

#include "schema/pool.h"
#include "view/json_writer.h"
#include "view/test_util.h"

namespace tq::view {
namespace {

using testing::kThing;
using testing::Msg;
using testing::Text;

struct Case {
  const char* before;  // message before the read, protobuf text
  const char* json;
  const char* after;  // message after a successful read, or the error text
};

void Check(const Case& c, ReadMode mode, const Views& views = Global()) {
  auto m = Msg(kThing, c.before);
  auto err = ReadJson(c.json, m.get(), views.Of(m->GetDescriptor()), views, mode);
  if (err) {
    EXPECT_EQ(err.Text(), c.after) << c.json;
  } else {
    EXPECT_EQ(Text(*m), c.after) << c.json;
  }
}

TEST(ReadJsonTest, ValuesMergeAndReplaceLikeTheMirrors) {
  Case cases[] = {
      {"", R"({"id":"a","i64":9007199254740993,"u64":18446744073709551615,"fl":0.5,"flag":true})",
       "id: \"a\" i64: 9007199254740993 u64: 18446744073709551615 fl: 0.5 flag: true"},
      {"", R"({"data":"aGk=","color":"blue","colors":["RED",2,"tq.viewzoo.v1.Color.blue"]})",
       "data: \"hi\" color: BLUE colors: RED colors: BLUE colors: BLUE"},
      // A key present replaces the flag's value; absent keys stay.
      {"id: 'flag' name: 'keep'", R"({"id":"file"})", "id: \"file\" name: \"keep\""},
      // Nested objects merge; lists replace; map entries add.
      {"inner { label: 'l' size: 1 } tags: ['a', 'b'] labels { key: 'k' value: 'old' } "
       "labels { key: 'x' value: '1' }",
       R"({"inner":{"size":2},"tags":["c"],"labels":{"k":"new","z":"2"}})",
       "inner { label: \"l\" size: 2 } tags: \"c\" labels { key: \"k\" value: \"new\" } "
       "labels { key: \"x\" value: \"1\" } labels { key: \"z\" value: \"2\" }"},
      {"", R"({"counts":{"-3":4},"inner_map":{"a":{"label":"x","children":[{"size":1}]}}})",
       "inner_map { key: \"a\" value { label: \"x\" children { size: 1 } } } counts { key: -3 "
       "value: 4 }"},
      // null clears messages, lists, maps, enums, optional scalars; leaves plain scalars.
      {"id: 'x' inner { size: 1 } tags: 'a' color: RED maybe: 3 created_at { seconds: 1 }",
       R"({"id":null,"inner":null,"tags":null,"color":null,"maybe":null,"created_at":null})",
       "id: \"x\""},
      // Well-known values are replaced whole.
      {"timeout { seconds: 1 nanos: 5 }",
       R"({"timeout":"1.5h","created_at":"2024-05-01T10:20:30.25+03:00","wrapped":42,)"
       R"("wstr":null,"at":"5:20:00","attrs":{"a":[1,"x"]},"update_mask":{"paths":["a","b"]}})",
       "created_at { seconds: 1714548030 nanos: 250000000 } timeout { seconds: 5400 } "
       "wrapped { value: 42 } update_mask { paths: \"a\" paths: \"b\" } at { hours: 5 minutes: 20 "
       "} "
       "attrs { fields { key: \"a\" value { list_value { values { number_value: 1 } values { "
       "string_value: \"x\" } } } } }"},
      // A oneof is read fresh under its own key.
      {"box { label: 'old' }", R"({"choice":{"box":{"size":1}}})", "box { size: 1 }"},
      {"text: 'a'", R"({"choice":{"wait":"2s","nope":1}})", "wait { seconds: 2 }"},
      {"text: 'a' port: 1", R"({"choice":{},"target":null})", ""},
      {"", R"({"choice":{"text":"a","raw":null}})", "text: \"a\""},
  };
  for (const Case& c : cases) Check(c, ReadMode::kStrict);
}

TEST(ReadJsonTest, ErrorsNameTheFieldTheWayGoDoes) {
  Case cases[] = {
      {"", R"({"i64":"5"})",
       "json: cannot unmarshal string into Go struct field Tq_Viewzoo_V1_Thing.i64 of type int64"},
      {"", R"({"i32":2147483648})",
       "json: cannot unmarshal number 2147483648 into Go struct field Tq_Viewzoo_V1_Thing.i32 of "
       "type int32"},
      {"", R"({"u32":-1})",
       "json: cannot unmarshal number -1 into Go struct field Tq_Viewzoo_V1_Thing.u32 of type "
       "uint32"},
      {"", R"({"i64":1.0})",
       "json: cannot unmarshal number 1.0 into Go struct field Tq_Viewzoo_V1_Thing.i64 of type "
       "int64"},
      {"", R"({"inner":{"child":{"size":true}}})",
       "json: cannot unmarshal bool into Go struct field Tq_Viewzoo_V1_Inner.inner.child.size of "
       "type int64"},
      {"", R"({"tags":"a"})",
       "json: cannot unmarshal string into Go struct field Tq_Viewzoo_V1_Thing.tags of type "
       "[]string"},
      {"", R"({"inners":[1]})",
       "json: cannot unmarshal number into Go struct field Tq_Viewzoo_V1_Thing.inners of type "
       "*Tq_Viewzoo_V1_Inner"},
      {"", R"({"inner":[]})",
       "json: cannot unmarshal array into Go struct field Tq_Viewzoo_V1_Thing.inner of type "
       "Tq_Viewzoo_V1_Inner"},
      {"", R"({"counts":{"x":1}})",
       "json: cannot unmarshal number x into Go struct field Tq_Viewzoo_V1_Thing.counts of type "
       "int64"},
      {"", R"([1])", "json: cannot unmarshal array into Go value of type Tq_Viewzoo_V1_Thing"},
      {"", R"({"nope":1})", "json: unknown field \"nope\""},
      // The first mismatch wins, and the rest of the document is still read.
      {"", R"({"i64":"x","id":"set","i32":"y"})",
       "json: cannot unmarshal string into Go struct field Tq_Viewzoo_V1_Thing.i64 of type int64"},
      {"", R"({"data":"!!"})", "illegal base64 data at input byte 0"},
      {"", R"({"color":"purple"})",
       "enumwrap: unknown enum name \"purple\" for tq.viewzoo.v1.Color"},
      {"", R"({"color":1.5})",
       "enumwrap: expected string or number, got 1.5: json: cannot unmarshal number 1.5 into Go "
       "value of type int32"},
      {"", R"({"timeout":"1d"})",
       "parse duration \"1d\": time: unknown unit \"d\" in duration \"1d\""},
      {"", R"({"timeout":90})",
       "unmarshal types.Duration: json: cannot unmarshal number into Go value of type string"},
      {"", R"({"choice":{"text":"a","wait":"1s"}})",
       "oneof OneOfTq_Viewzoo_V1_Thing_Choice: only one field allowed (got 2)"},
      {"", R"({"choice":{"box":{"size":"x"}}})",
       "unmarshalling oneof OneOfTq_Viewzoo_V1_Thing_Choice: json: cannot unmarshal string into "
       "Go struct field Tq_Viewzoo_V1_Inner.box.size of type int64"},
      {"", R"({"target":{"port":"x"}})",
       "unmarshalling oneof OneOfTq_Viewzoo_V1_Thing_Target: json: cannot unmarshal string into "
       "Go struct field _Alias.port of type int64"},
      {"", R"({"choice":"a"})",
       "unmarshalling oneof OneOfTq_Viewzoo_V1_Thing_Choice: json: cannot unmarshal string into "
       "Go value of type _Alias"},
      {"", R"({"id":)", "unexpected end of JSON input"},
      {"", R"({"id" 1})", "invalid character '1' after object key"},
      {"", "{\"id\":\"\xff\"}", "invalid UTF-8 in string"},
  };
  for (const Case& c : cases) Check(c, ReadMode::kStrict);
}

TEST(ReadJsonTest, LenientModeIgnoresUnknownKeys) {
  Check({"", R"({"nope":1,"id":"a","inner":{"what":2,"size":3}})", "id: \"a\" inner { size: 3 }"},
        ReadMode::kLenient);
  // Kind mismatches are errors in both modes.
  Check(
      {"", R"({"i64":"5"})",
       "json: cannot unmarshal string into Go struct field Tq_Viewzoo_V1_Thing.i64 of type int64"},
      ReadMode::kLenient);
}

TEST(ReadJsonTest, TypeErrorsCarryPathAndOffset) {
  auto m = Msg(kThing);
  std::string json = R"({"inner": {"size": "x"}})";
  auto err = ReadJson(json, m.get(), Global().Of(m->GetDescriptor()), Global(), ReadMode::kStrict);
  auto te = lib::errors::As<JsonTypeError>(err);
  ASSERT_NE(te, nullptr);
  EXPECT_EQ(te->field(), "inner.size");
  EXPECT_EQ(te->value(), "string");
  EXPECT_EQ(te->type(), "int64");
  EXPECT_EQ(te->offset(), json.find("\"x\""));
}

TEST(ReadJsonTest, JsonStringFieldsTravelAsText) {
  Views views;
  ASSERT_FALSE(views.Load(R"(message { type: "tq.viewzoo.v1.Thing"
                                       field { proto: "i64" json_string: true } })",
                          "t"));
  Check({"", R"({"i64":"50"})", "i64: 50"}, ReadMode::kStrict, views);
  Check({"", R"({"i64":50})",
         "json: invalid use of ,string struct tag, trying to unmarshal unquoted value into int64"},
        ReadMode::kStrict, views);
  Check({"", R"({"i64":"abc"})",
         "json: invalid use of ,string struct tag, trying to unmarshal \"abc\" into int64"},
        ReadMode::kStrict, views);
  // A number carried as text that does not fit is the decoder's kind error.
  Check({"", R"({"i64":"2.5"})",
         "json: cannot unmarshal number 2.5 into Go struct field Tq_Viewzoo_V1_Thing.i64 of type "
         "int64"},
        ReadMode::kStrict, views);
}

TEST(NormalizeRequestDataTest, QuotedScalarsFlatOneofsAndStringFields) {
  Views views;
  ASSERT_FALSE(views.Load(R"(message { type: "tq.viewzoo.v1.Thing"
                                       field { proto: "i32" json_string: true }
                                       field { proto: "fl" json_string: true } })",
                          "t"));
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"i64":"42","flag":"true","db":"2.5","u64":"x","tags":["1"],"id":"7"})",
       R"({"i64":42,"flag":true,"db":2.5,"u64":"x","tags":["1"],"id":"7"})"},
      {R"({"i32":50,"fl":2.5})", R"({"i32":"50","fl":"2.5"})"},
      {R"({"i32":3.0,"fl":true})", R"({"i32":"3","fl":"true"})"},
      // Flat members move into their group...
      {R"({"text":"a","port":"8"})", R"({"choice":{"text":"a"},"target":{"port":8}})"},
      // A member given twice lands in the group twice (the group moves
      // while the flat keys are removed around it).
      {R"({"text":"a","i64":"1","text":"b"})", R"({"i64":1,"choice":{"text":"a","text":"b"}})"},
      {R"({"choice":{},"text":"a","port":"8","text":"b"})",
       R"({"choice":{"text":"a","text":"b"},"target":{"port":8}})"},
      // ...unless the group already names one; then they are dropped.
      {R"({"wait":"1s","choice":{"text":"a"}})", R"({"choice":{"text":"a"}})"},
      {R"({"inner":{"size":"3","child":{"size":"4"}},"inner_map":{"k":{"size":"5"}}})",
       R"({"inner":{"size":3,"child":{"size":4}},"inner_map":{"k":{"size":5}}})"},
      {R"({"maybe":"9","nope":"1"})", R"({"maybe":9,"nope":"1"})"},
  };
  const MessageView& view = views.Of(schema::FindMessage(kThing));
  for (const auto& c : cases) {
    auto doc = ParseJson(c.in);
    ASSERT_TRUE(doc.ok());
    NormalizeRequestData(&*doc, view, views);
    EXPECT_EQ(ToJsonText(*doc), c.out) << c.in;
  }
  // The normalised document then reads strictly.
  auto doc = ParseJson(R"({"text":"a","i64":"42"})");
  NormalizeRequestData(&*doc, view, views);
  auto m = Msg(kThing);
  ASSERT_FALSE(ReadJson(*doc, m.get(), view, views, ReadMode::kStrict));
  EXPECT_EQ(Text(*m), "i64: 42 text: \"a\"");
}

}  // namespace
}  // namespace tq::view

namespace tq::view {
namespace {

TEST(UnitBytesFieldTest, ByteCountsTravelAsSizes) {
  Views views;
  ASSERT_FALSE(views.Load(R"(message { type: "tq.viewzoo.v1.Inner"
                                       field { proto: "size" unit_bytes: true legacy_type: "string" } })",
                          "t"));
  const MessageView& view = views.Of(schema::FindMessage("tq.viewzoo.v1.Inner"));
  EXPECT_EQ(view.FindProto("size")->legacy_type, "string");
  struct {
    const char* json;
    const char* after;  // or the error
  } cases[] = {
      {R"({"size":"100MB"})", "size: 104857600"},
      {R"({"size":2048})", "size: 2048"},
      {R"({"size":null})", ""},
      {R"({"size":"10 GiB"})",
       "unmarshal byte size text: strconv.UnmarshalText: parsing \"10 GiB\": invalid syntax"},
      {R"({"size":-1})",
       "json: cannot unmarshal negative number -1 into Go value of type clitypes.UnitBytes"},
  };
  for (const auto& c : cases) {
    auto m = Msg("tq.viewzoo.v1.Inner", "size: 5");
    auto err = ReadJson(c.json, m.get(), view, views, ReadMode::kStrict);
    EXPECT_EQ(err ? err.Text() : Text(*m), c.after) << c.json;
  }
  auto m = Msg("tq.viewzoo.v1.Inner", "size: 3072");
  EXPECT_EQ(*WriteJson(*m, view, views), R"({"size":"3KB"})");

  Views bad;
  auto err = bad.Load(
      R"(message { type: "tq.viewzoo.v1.Inner" field { proto: "label" unit_bytes: true } })", "t");
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(),
            "t: tq.viewzoo.v1.Inner: field label is marked unit_bytes but is not an int64");
}

}  // namespace
}  // namespace tq::view
