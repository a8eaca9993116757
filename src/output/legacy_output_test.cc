#include "output/legacy_output.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include "output/encode.h"
#include "schema/pool.h"
#include "output/test_messages.h"

namespace tq::output {
namespace {

std::string Jq(const Result& value, const std::string& expr, const std::string& format, bool* ok) {
  auto wrapper = std::make_shared<LegacyOutput>(value, false, expr, nullptr);
  RegisterLegacyEncoders();
  auto out = EncodeResult(Result::Custom(wrapper), format, "", {});
  *ok = out.ok();
  return out.ok() ? *out : out.error().Text();
}

TEST(Jq, Selections) {
  Result zoo =
      Result::Message(Zoo("name: \"n<1\" i64: 7 i32: 3 big: 0.5 tiny: 2 tags: \"a\" tags: \"b\""));
  struct Case {
    std::string expr, format, want;
    bool ok;
  } cases[] = {
      {".name", "", "n<1\n", true},
      {".i64", "json", "7\n", true},
      {".i32", "", "3\n", true},
      {".big", "", "0.50\n", true},
      {".tiny", "", "2\n", true},
      {".missing", "", "\n", true},
      {".tags[]", "", "a\nb\n", true},
      {"{b: .tags, a: 1}", "", "{\n  \"a\": 1,\n  \"b\": [\n    \"a\",\n    \"b\"\n  ]\n}\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    bool ok = false;
    EXPECT_EQ(Jq(zoo, c.expr, c.format, &ok), c.want);
    EXPECT_EQ(ok, c.ok);
  }
  bool ok = true;
  EXPECT_THAT(
      Jq(zoo, ".name", "yaml", &ok),
      testing::HasSubstr("impossible to use jq flag with format (yaml). Specify `--format json` "
                         "or `--format json-rest`, or ommit this flag"));
  EXPECT_FALSE(ok);
  EXPECT_THAT(Jq(zoo, ".name |||", "", &ok),
              testing::HasSubstr("invalid json-path exporession (.name |||): "));
  EXPECT_FALSE(ok);
  EXPECT_THAT(Jq(zoo, ".name.x", "", &ok), testing::HasSubstr("Cannot index string"));
  EXPECT_FALSE(ok);
  EXPECT_EQ(Jq(zoo, ".i32, halt", "", &ok), "3\n");
  EXPECT_TRUE(ok);
  EXPECT_THAT(Jq(zoo, "\"stop\\n\" | halt_error", "", &ok), testing::HasSubstr("stop"));
  EXPECT_FALSE(ok);
}

TEST(LegacyOutput, VariantsAndEndings) {
  const google::protobuf::Descriptor* disk = schema::FindMessage("outputzoo.v1.Disk");
  TextEncoderRegistry registry;
  ASSERT_FALSE(registry.RegisterTableEncoder(
      disk, {{"ID", Align::kDefault,
              [](const google::protobuf::Message&) { return std::string("d"); }}}));
  RegisterLegacyEncoders();
  Result rows = Result::MessageList(disk, {Parse("outputzoo.v1.Disk", "disk_id: \"d\"")});
  auto run = [&](LegacyVariant variant, const std::string& format, const Result& value) {
    auto wrapper = std::make_shared<LegacyOutput>(value, false, "", &registry, variant);
    return EncodeResult(Result::Custom(wrapper), format, "", {});
  };
  EXPECT_EQ(*run(LegacyVariant::kCommon, "", rows), "+----+\n| ID |\n+----+\n| d  |\n+----+\n\n");
  EXPECT_EQ(*run(LegacyVariant::kCommon, "xml", rows),
            "+----+\n| ID |\n+----+\n| d  |\n+----+\n\n");
  EXPECT_EQ(*run(LegacyVariant::kCommon, "", Result::Message(Zoo("id: \"z\""))), "id: z\n\n");
  EXPECT_EQ(
      *run(LegacyVariant::kCommon, "json-rest", Result::Message(Zoo("boot_disk {disk_id: \"b\"}"))),
      "{\n  \"bootDisk\": {\n    \"diskId\": \"b\"\n  }\n}\n\n");
  // The strict form hands unknown formats on: nothing encodes "xml".
  auto strict = run(LegacyVariant::kStrict, "xml", Result::Message(Zoo("id: \"z\"")));
  ASSERT_FALSE(strict.ok());
  EXPECT_EQ(strict.error().Text(), "there is no text encoder for type legacyoutput.legacyOutput");
  EXPECT_EQ(*run(LegacyVariant::kDatabase, "text", Result::Bytes("raw")), "raw\n");
  // An all-blank summary of the summary-columns form prints YAML.
  EXPECT_EQ(*run(LegacyVariant::kSummaryColumns, "summary", Result::Message(Zoo("i32: 1"))),
            "i32: 1\n\n");
  EXPECT_EQ(*run(LegacyVariant::kSummaryColumns, "summary[i32]", Result::Message(Zoo("i32: 1"))),
            "+-----+\n| I32 |\n+-----+\n|   1 |\n+-----+\n\n");

  auto raw = std::make_shared<RawBytes>("secret");
  EXPECT_EQ(*EncodeResult(Result::Custom(raw), "json", "", {}), "secret");
}

TEST(LegacyOutput, JsonOfListsEscapesHtml) {
  const google::protobuf::Descriptor* zoo = schema::FindMessage("outputzoo.v1.Zoo");
  EXPECT_EQ(*LegacyMarshalJSON(Result::Message(Zoo("id: \"<&>\"")), false), "{\"id\":\"<&>\"}");
  EXPECT_EQ(*LegacyMarshalJSON(Result::MessageList(zoo, {Zoo("id: \"<\"")}), false),
            "[{\"id\":\"\\u003c\"}]");
  EXPECT_EQ(*LegacyMarshalJSON(Result::MessageList(zoo, {}), false), "[]");
}

TEST(LegacyOutput, PackedWellKnownTypesKeepTheirMappedValue) {
  auto operation = [](const std::string& text) {
    std::unique_ptr<google::protobuf::Message> m =
        schema::NewMessage("tarvon.rozuz.operation.Operation");
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, m.get())) << text;
    return Result::Message(std::move(m));
  };
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"id: \"op\" response { [type.googleapis.com/google.protobuf.Empty] {} }",
       R"({"id":"op","response":{"@type":"type.googleapis.com/google.protobuf.Empty","value":{}}})"},
      {"response { [type.googleapis.com/google.protobuf.Duration] { seconds: 90 } }",
       R"({"response":{"@type":"type.googleapis.com/google.protobuf.Duration","value":"90s"}})"},
      {"response { [type.googleapis.com/tarvon.rozuz.operation.Operation] { id: \"in\" } }",
       R"({"response":{"@type":"type.googleapis.com/tarvon.rozuz.operation.Operation","id":"in"}})"},
  };
  for (const auto& c : cases) {
    auto json = LegacyMarshalJSON(operation(c.text), false);
    ASSERT_TRUE(json.ok()) << json.error().Text();
    EXPECT_EQ(*json, c.json) << c.text;
  }
}

}  // namespace
}  // namespace tq::output
