#include "output/encode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "output/filter.h"
#include "output/test_messages.h"

namespace tq::output {
namespace {

TEST(EncodeResult, FormatsAndNewlines) {
  // Upper-case JSON is no known format: a message has no text encoder -> YAML.
  EXPECT_EQ(*EncodeResult(Result::Message(Zoo("id: \"x\"")), "JSON", "", {}), "id: x\n");
  EXPECT_EQ(*EncodeResult(Result::Text(""), "", "", {}), "\n");
  EXPECT_EQ(*EncodeResult(Result::Text("a\n"), "", "", {}), "a\n");
  EXPECT_EQ(*EncodeResult(Result::TextList({"a", "b"}), "", "text", {}), "- a\n- b\n");
  EXPECT_EQ(*EncodeResult(Result::Float(2.5e6), "", "", {}), "2.5e+06\n");
  EXPECT_EQ(*EncodeResult(Result(), "json", "", {}), "");
  // Summary of a plain text is the text encoder.
  EXPECT_EQ(*EncodeResult(Result::Text("x"), "summary", "", {}), "x\n");

  auto bad = EncodeResult(Result::Message(Zoo("")), "summaryx", "", {});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Text(),
            "summary format: Invalid format summary value \"x\".\nExample: summary || "
            "summary[name, instance.id, instance.disks[0].size]\n");
  auto parsed = ParseSummaryFormat("summary[a,, b ]");
  ASSERT_TRUE(parsed.ok());
  EXPECT_THAT(parsed->summary, testing::ElementsAre("a", "", "b"));
}

TEST(Filter, Queries) {
  Result zoo = Result::Message(Zoo("id: \"a\" i64: 5 tags: \"x\" tags: \"y\""));
  EXPECT_EQ(FilterResult(zoo, "")->kind(), Result::Kind::kMessage);
  auto one = FilterResult(zoo, ".i64");
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one->generic(), "5");  // 64-bit integers arrive as texts
  auto many = FilterResult(zoo, ".tags[]");
  EXPECT_EQ(many->generic(), nlohmann::json::parse(R"(["x","y"])"));
  auto none = FilterResult(zoo, "empty");
  EXPECT_EQ(none->generic(), nlohmann::json::array());
  auto bad = FilterResult(zoo, ".[");
  ASSERT_FALSE(bad.ok());
  EXPECT_THAT(bad.error().Text(), testing::StartsWith("invalid jq (.[): "));
  auto runtime = FilterResult(zoo, ".id.x");
  ASSERT_FALSE(runtime.ok());
  EXPECT_THAT(runtime.error().Text(), testing::StartsWith("runtime error jq: "));
}

}  // namespace
}  // namespace tq::output
