#include "view/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "schema/pool.h"
#include "view/test_util.h"

namespace tq::view {
namespace {

using testing::kThing;
using testing::Msg;

std::string Write(const std::string& text, const Views& views = Global()) {
  auto m = Msg(kThing, text);
  auto out = WriteJson(*m, views);
  EXPECT_TRUE(out.ok()) << out.error();
  return out.ok() ? *out : out.error().Text();
}

TEST(WriteJsonTest, KeysInViewOrderWithGoSpelling) {
  struct {
    const char* proto;
    const char* json;
  } cases[] = {
      // Required fields and enums are always written; oneof groups always.
      {"", R"({"name":"","color":"COLOR_UNSPECIFIED","choice":{},"target":{}})"},
      {"id: 'a<b>&c' i64: 9007199254740993 u64: 18446744073709551615 fl: 0.1 db: 1e21 flag: true",
       R"({"id":"a<b>&c","name":"","i64":9007199254740993,"u64":18446744073709551615,"fl":0.1,)"
       R"("db":1e+21,"flag":true,"color":"COLOR_UNSPECIFIED","choice":{},"target":{}})"},
      {"db: 0.0000001 s32: -5 sf64: -7 data: 'hi' color: BLUE colors: [RED, BLUE]",
       R"({"name":"","s32":-5,"sf64":-7,"db":1e-7,"data":"aGk=","color":"BLUE",)"
       R"("colors":["RED","BLUE"],"choice":{},"target":{}})"},
      // An enum number the enum does not define is written bare.
      {"color: 7", R"({"name":"","color":7,"choice":{},"target":{}})"},
      // Oneof members nest under the oneof's key; nested messages use their own view.
      {"box { label: 'b' child { size: 3 } } port: 0",
       R"({"name":"","color":"COLOR_UNSPECIFIED","choice":{"box":{"label":"b","child":{"size":3}}},)"
       R"("target":{"port":0}})"},
      // Lists, maps (keys sorted as text), optional scalars set to zero.
      {"tags: ['x', 'y'] nums: [1, -2] blobs: ['\\001'] labels { key: 'b' value: '2' } "
       "labels { key: 'a' value: '1' } counts { key: 10 value: 1 } counts { key: 9 value: 2 } "
       "maybe: 0 inners {} inner_map { key: 'k' value { label: 'v' } }",
       R"({"name":"","color":"COLOR_UNSPECIFIED","inners":[{}],"tags":["x","y"],"nums":[1,-2],)"
       R"("blobs":["AQ=="],"labels":{"a":"1","b":"2"},"inner_map":{"k":{"label":"v"}},)"
       R"("counts":{"10":1,"9":2},"maybe":0,"choice":{},"target":{}})"},
      // Well-known values in their value-type forms; FieldMask as a record.
      {"created_at { seconds: 845425800 nanos: 5 } timeout { seconds: 5400 } "
       "wrapped { value: 42 } wstr { } wbool { value: false } update_mask { paths: ['a.b', 'c'] } "
       "at { hours: 5 minutes: 20 } nothing {} wait { seconds: 1 nanos: 500000000 }",
       R"({"name":"","color":"COLOR_UNSPECIFIED","created_at":"1996-10-16T00:30:00Z",)"
       R"("timeout":"1h30m0s","wrapped":42,"wstr":"","wbool":false,)"
       R"("update_mask":{"paths":["a.b","c"]},"at":"05:20:00","nothing":null,)"
       R"("choice":{"wait":"1.5s"},"target":{}})"},
      {"attrs { fields { key: 'k' value { string_value: 'v' } } } val { null_value: NULL_VALUE } "
       "status { code: 3 message: 'bad' }",
       R"({"name":"","color":"COLOR_UNSPECIFIED","attrs":{"k":"v"},"status":{"code":3,"message":"bad"},)"
       R"("val":null,"choice":{},"target":{}})"},
      {"text: 'line\\nnext\\t\\\"q\\\" \\342\\200\\250'",
       R"({"name":"","color":"COLOR_UNSPECIFIED","choice":{"text":"line\nnext\t\"q\" \u2028"},"target":{}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Write(c.proto), c.json) << c.proto;
}

TEST(WriteJsonTest, ViewDataDecidesKeysOrderAndOmission) {
  Views views;
  ASSERT_FALSE(views.Load(R"pb(
                            message {
                              type: "tq.viewzoo.v1.Thing"
                              order: "target"
                              order: "i64"
                              field { proto: "name" json: "title" required: false }
                              field { proto: "id" json: "-" }
                              field { proto: "i64" json_string: true }
                              field { proto: "tags" omit_empty: false }
                              field { proto: "inner" omit_empty: false }
                              field { proto: "inners" variant: "Small" }
                            }
                            message { type: "tq.viewzoo.v1.Inner" variant: "Small" exclude: "size" }
                          )pb",
                          "t"));
  EXPECT_EQ(Write("id: 'x' i64: 5 inners { label: 'l' size: 9 }", views),
            R"({"target":{},"i64":"5","color":"COLOR_UNSPECIFIED","inner":null,)"
            R"("inners":[{"label":"l"}],"tags":[],"choice":{}})");
}

TEST(WriteJsonTest, RefusesWhatJsonCannotHold) {
  auto m = Msg(kThing, "db: 1");
  m->GetReflection()->SetDouble(m.get(), m->GetDescriptor()->FindFieldByName("db"), NAN);
  auto out = WriteJson(*m, Global());
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().Text(), "json: unsupported value: NaN");

  auto w = Msg(kThing, "wdouble { value: 1 }");
  auto* wd =
      w->GetReflection()->MutableMessage(w.get(), w->GetDescriptor()->FindFieldByName("wdouble"));
  wd->GetReflection()->SetDouble(wd, wd->GetDescriptor()->FindFieldByName("value"), INFINITY);
  out = WriteJson(*w, Global());
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().Text(),
            "json: error calling MarshalJSON for type *clitypes.Double: marshal types.Double: "
            "json: unsupported value: +Inf");

  auto bad = Msg(kThing, "id: '\\377'");
  out = WriteJson(*bad, Global());
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().Text(), "json: invalid UTF-8 in string: \"\\xff\"");
}

}  // namespace
}  // namespace tq::view
