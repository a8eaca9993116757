#include "output/jsonpath.h"

#include <gtest/gtest.h>

#include "output/encode.h"
#include "output/legacy_output.h"
#include "output/test_messages.h"

namespace tq::output {
namespace {

TEST(JsonPath, Templates) {
  auto data = nlohmann::json::parse(R"({
    "kind": "List",
    "items": [
      {"id": "a", "size": 10, "labels": {"x": "1"}, "ok": true},
      {"id": "b", "size": 2.5e6, "ok": false},
      {"id": "c", "size": 3}
    ]})");
  struct Case {
    std::string tmpl, want;
  } cases[] = {
      {"{.kind}", "List"},
      {"kind={.kind}!", "kind=List!"},
      {"{.items[*].id}", "a b c"},
      {"{.items[0].labels}", "map[x:1]"},
      {"{.items[-1].id}", "c"},
      {"{.items[0:2].id}", "a b"},
      {"{.items[1].size}", "2.5e+06"},
      {"{..id}", "a b c"},
      {"{.items[?(@.size<5)].id}", "c"},
      {"{.items[?(@.id==\"b\")].ok}", "false"},
      {"{.items[?(@.labels)].id}", "a"},
      {"{.items[0]['id']}", "a"},
      {"{.kind,.items[2].id}", "List c"},
      {"{range .items[*]}{.id}:{.size}{\"\\n\"}{end}", "a:10\nb:2.5e+06\nc:3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpl);
    auto out = ExecuteJsonPath(c.tmpl, data);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(*out, c.want);
  }
  EXPECT_EQ(ExecuteJsonPath("{.nope}", data).error().Text(), "nope is not found");
  EXPECT_EQ(ExecuteJsonPath("{.items[7]}", data).error().Text(),
            "array index out of bounds: index 7, length 3");
  EXPECT_EQ(ExecuteJsonPath("{.kind", data).error().Text(), "unclosed action");
}

TEST(JsonPath, LegacyFormat) {
  RegisterLegacyEncoders();
  auto wrapper =
      std::make_shared<LegacyOutput>(Result::Message(Zoo("id: \"z\" i64: 4")), false, "", nullptr);
  EXPECT_EQ(*EncodeResult(Result::Custom(wrapper), "jsonpath={.id}/{.i64}", "", {}), "z/4\n");
}

}  // namespace
}  // namespace tq::output
