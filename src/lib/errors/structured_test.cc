#include "lib/errors/structured.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tq::lib::errors {
namespace {

using namespace std::chrono_literals;

TEST(StructuredError, MessagesJoinOutermostFirst) {
  const Error denied = New("denied");
  const Error err = WithMessageFields(WithMessageFields(denied, "opening"), "writing file");
  EXPECT_EQ(err.Text(), "writing file: opening: denied");
  EXPECT_TRUE(Is(err, denied));

  Unwrapped all = UnwrapAll(err);
  EXPECT_EQ(all.inner, denied);
  EXPECT_EQ(all.message, "writing file: opening");
  EXPECT_TRUE(all.fields.empty());
}

TEST(StructuredError, FieldsFollowATab) {
  const Error err = NewStructured(
      "unexpected type", {Field::String("expect", "[]*Disk"), Field::String("actual", "int")});
  EXPECT_EQ(err.Text(), "unexpected type\t{\"expect\": \"[]*Disk\", \"actual\": \"int\"}");

  // Fields innermost first; a message of an outer wrapper goes before the inner text.
  const Error outer = WithMessageFields(WrapFields(err, {Field::Int("row num", 3)}),
                                        "object encode failed", {Field::Bool("ok", false)});
  EXPECT_EQ(outer.Text(),
            "object encode failed: unexpected type\t{\"expect\": \"[]*Disk\", "
            "\"actual\": \"int\", \"row num\": 3, \"ok\": false}");
  Unwrapped all = UnwrapAll(outer);
  ASSERT_EQ(all.fields.size(), 4u);
  EXPECT_EQ(all.fields[0].key, "expect");
  EXPECT_EQ(all.fields[3].key, "ok");
  EXPECT_EQ(all.inner.Text(), "unexpected type");
}

TEST(StructuredError, UnwrapWhileStopsWhereRefused) {
  const Error inner = WithMessageFields(New("base"), "inner", {Field::Int("n", 1)});
  const Error outer = WithMessageFields(inner, "outer", {Field::Int("m", 2)});
  Unwrapped part = UnwrapWhile(outer, [&](const Error& e) { return e != inner; });
  EXPECT_EQ(part.inner, inner);
  EXPECT_EQ(part.message, "outer");
  ASSERT_EQ(part.fields.size(), 1u);
  EXPECT_EQ(part.fields[0].key, "m");

  Unwrapped none = UnwrapWhile(outer, [](const Error&) { return false; });
  EXPECT_EQ(none.inner, outer);
  EXPECT_TRUE(none.message.empty());
  EXPECT_EQ(UnwrapAll(New("plain")).message, "");
}

TEST(StructuredError, AbsentCauses) {
  EXPECT_FALSE(WrapFields(Error(), {Field::Int("n", 1)}));
  EXPECT_EQ(WithMessageFields(Error(), "lost").Text(), "lost");
  EXPECT_EQ(WrapFields(New(""), {Field::Int("n", 1)}).Text(), "{\"n\": 1}");
}

TEST(Fields, JsonForms) {
  struct Case {
    Field field;
    std::string_view json;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {Field::String("s",
                     "a\"b\\c\nd\te\r\x01\x7f"
                     "й\xff"),
       R"({"s": "a\"b\\c\nd\te\r\u0001)"
       "\x7f"
       R"(й\ufffd"})"},
      {Field::Int("i", -42), R"({"i": -42})"},
      {Field::Uint("u", 18446744073709551615u), R"({"u": 18446744073709551615})"},
      {Field::Float("f", 1.5), R"({"f": 1.5})"},
      {Field::Float("f", 1e21), R"({"f": 1000000000000000000000})"},
      {Field::Float("f", std::nan("")), R"({"f": "NaN"})"},
      {Field::Float("f", -inf), R"({"f": "-Inf"})"},
      {Field::Bool("b", true), R"({"b": true})"},
      {Field::Duration("elapsed", 1500ms), R"({"elapsed": 1.5})"},
      {Field::Time("at", gofmt::WallTime(1250ms)), R"({"at": 1.25})"},
      {Field::NamedError("error", New("boom")), R"({"error": "boom"})"},
      {Field::NamedError("error", Error()), ""},
      {Field::String("k\"ey", ""), R"({"k\"ey": ""})"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendFieldsJson(&out, std::span<const Field>(&c.field, 1));
    EXPECT_EQ(out, c.json) << c.field.key;
  }
}

}  // namespace
}  // namespace tq::lib::errors
