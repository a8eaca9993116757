#include "output/json_encoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "output/encode.h"
#include "output/nested_table.h"
#include "output/test_messages.h"

namespace tq::output {
namespace {

namespace pb = google::protobuf;

TEST(JsonEncoder, DoubleSpellings) {
  struct Case {
    double v;
    std::string json, yaml_source;
  } cases[] = {{250000, "250000", "250000"},
               {2500000, "2.5e+06", "2500000"},
               {0.0001, "0.0001", "0.0001"},
               {0.00001, "1e-05", "0.00001"},
               {-1.5e-7, "-1.5e-07", "-0.00000015"}};
  for (const Case& c : cases) {
    std::unique_ptr<pb::Message> exact = schema::NewMessage("outputzoo.v1.Zoo");
    exact->GetReflection()->SetDouble(exact.get(), exact->GetDescriptor()->FindFieldByName("big"),
                                      c.v);
    Result r = Result::Message(MessagePtr(std::move(exact)));
    EXPECT_EQ(*NewJSONEncoder().EncodeRaw(r), "{\"big\":" + c.json + "}");
    EXPECT_EQ(*NewYAMLSourceJSONEncoder().EncodeRaw(r), "{\"big\":" + c.yaml_source + "}");
  }
}

TEST(JsonEncoder, EmptyAndNullValues) {
  const pb::Descriptor* zoo = schema::FindMessage("outputzoo.v1.Zoo");
  EXPECT_EQ(*NewJSONEncoder().Encode(Result::MessageList(zoo, {})), "[]");
  EXPECT_EQ(*NewJSONEncoder().Encode(Result::NullMessage(zoo)), "{}");
  EXPECT_EQ(*NewJSONEncoder().Encode(Result::Message(Zoo(""))), "{}");
  EXPECT_EQ(*NewJSONEncoder().Encode(Result::Bytes("")), "[]");
  // A list led by a null element goes whole to the fall-back writer.
  auto out = NewJSONEncoder().EncodeRaw(Result::MessageList(zoo, {nullptr, Zoo("i64: 5")}));
  // ... as the generated records: 64-bit integers bare.
  EXPECT_EQ(*out, "[null,{\"i64\":5}]");
  // The fall-back writer does not escape HTML characters.
  EXPECT_EQ(*NewJSONEncoder().Encode(Result::Text("a<b")), "\"a<b\"");
}

TEST(JsonEncoder, MarshalToJSONValueQuotesInt64) {
  auto v = MarshalToJSONValue(Result::Message(Zoo("i64: 10 i32: 10")));
  ASSERT_TRUE(v.ok());
  EXPECT_EQ((*v)["i64"], "10");
  EXPECT_EQ((*v)["i32"], 10);
}

TEST(Yaml, EmptyShapes) {
  const pb::Descriptor* zoo = schema::FindMessage("outputzoo.v1.Zoo");
  EXPECT_EQ(*EncodeResult(Result::MessageList(zoo, {}), "yaml", "", {}), "[]\n");
  EXPECT_EQ(*EncodeResult(Result::Message(Zoo("")), "yaml", "", {}), "{}\n");
}

// A view whose record names differ from the schema and writes one field even
// when it is empty.
class RenamingOverlay : public MessageOverlay {
 public:
  std::string JsonKey(const pb::FieldDescriptor* f) const override { return "k_" + f->name(); }
  std::string OneofKey(const pb::OneofDescriptor* o) const override { return "one_" + o->name(); }
  bool AlwaysWritten(const pb::FieldDescriptor* f) const override { return f->name() == "zero"; }
};

TEST(JsonEncoder, ViewRecordJsonFollowsTheOverlay) {
  MessagePtr m =
      Zoo("id: \"a\" disk { size: 3 } created_at { seconds: 1 nanos: 5 } max { value: 7 }");
  std::string json;
  ASSERT_FALSE(AppendViewRecordJson(&json, *m, RenamingOverlay()));
  EXPECT_EQ(json,
            "{\"k_id\":\"a\",\"one_target\":{\"k_disk\":{\"k_size\":3}},\"k_zero\":0,"
            "\"k_created_at\":\"1970-01-01T00:00:01Z\",\"k_max\":7}");
  // The generic table of a view-backed result reads that record.
  Result r = Result::Message(m, View::kView);
  r.set_overlay(std::make_shared<RenamingOverlay>());
  auto out = Encode("table", r);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_NE(out->find("k_created_at | 1970-01-01T00:00:01Z"), std::string::npos) << *out;
  EXPECT_NE(out->find("one_target"), std::string::npos) << *out;
}

// NaN and infinities are written by name in lists as in single fields, so
// that the record stays JSON.
TEST(JsonEncoder, ViewRecordJsonNamesNonFiniteListElements) {
  std::string json;
  ASSERT_FALSE(AppendViewRecordJson(&json, *Zoo("big: nan ratios: [nan, -inf, 1.5]"),
                                    RenamingOverlay()));
  EXPECT_THAT(json, testing::HasSubstr("\"k_big\":\"NaN\""));
  EXPECT_THAT(json, testing::HasSubstr("\"k_ratios\":[\"NaN\",\"-Infinity\",1.5]"));
}

TEST(JsonEncoder, ViewBackedListElementsTakeValueForms) {
  MessagePtr m = Zoo("created_at { seconds: 0 } ");
  EXPECT_EQ(*NewJSONEncoder().EncodeRaw(Result::Message(m, View::kView)),
            "{\"status\":\"STATUS_UNSPECIFIED\",\"odd_status\":\"STATUS_UNSPECIFIED\","
            "\"created_at\":\"1970-01-01T00:00:00Z\"}");
  EXPECT_EQ(*NewJSONEncoder().EncodeRaw(Result::Message(m, View::kRaw)), "{\"created_at\":{}}");
}

// A view-backed record holds its enums by value: a zero one is written by
// name, while empty lists and maps and unset records stay out. A raw message
// leaves the zero enum out.
TEST(JsonEncoder, ViewBackedResultsWriteZeroEnums) {
  MessagePtr m = Zoo("id: \"a\" odd_status: RUNNING");
  const std::string view_json =
      R"({"id":"a","status":"STATUS_UNSPECIFIED","odd_status":"RUNNING"})";
  EXPECT_EQ(*NewJSONEncoder().EncodeRaw(Result::Message(m, View::kView)), view_json);
  EXPECT_EQ(*NewYAMLSourceJSONEncoder().EncodeRaw(Result::Message(m, View::kView)), view_json);
  EXPECT_EQ(*NewJSONEncoder().EncodeRaw(Result::Message(m, View::kRaw)),
            R"({"id":"a","odd_status":"RUNNING"})");
  // Elements of a list result likewise.
  const pb::Descriptor* zoo = m->GetDescriptor();
  EXPECT_EQ(*NewJSONEncoder().EncodeRaw(Result::MessageList(zoo, {Zoo("")}, View::kView)),
            R"([{"status":"STATUS_UNSPECIFIED","odd_status":"STATUS_UNSPECIFIED"}])");
  EXPECT_EQ(*NewJSONEncoder().EncodeRaw(Result::MessageList(zoo, {Zoo("")}, View::kRaw)), "[{}]");
}

}  // namespace
}  // namespace tq::output
