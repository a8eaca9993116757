// Instances of protobuf's JSON form (schema field names), which is what the
// read result carries, checked against the derived schemas by valijson.
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validator.hpp>

#include "agent/schema.h"
#include "schema/pool.h"

namespace tq::agent {
namespace {

using nlohmann::json;

class Checker {
 public:
  Checker(const std::string& type, bool list) {
    const auto* d = schema::FindMessage(type);
    EXPECT_NE(d, nullptr) << type;
    doc_ = OutputSchema(d, list);
    valijson::SchemaParser parser;
    valijson::adapters::NlohmannJsonAdapter adapter(doc_);
    parser.populateSchema(adapter, schema_);
  }

  // "" when valid, else valijson's first complaints.
  std::string Check(const json& instance) const {
    valijson::Validator validator;
    valijson::ValidationResults results;
    valijson::adapters::NlohmannJsonAdapter adapter(instance);
    if (validator.validate(schema_, adapter, &results)) return "";
    std::string out = "invalid:";
    valijson::ValidationResults::Error e;
    for (int i = 0; i < 3 && results.popError(e); ++i) out += " " + e.description;
    return out;
  }

 private:
  json doc_;
  valijson::Schema schema_;
};

std::string ProtoJson(const std::string& type, const std::string& text, bool all_fields) {
  auto m = schema::NewMessage(type);
  EXPECT_NE(m, nullptr) << type;
  if (m == nullptr) return "";
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, m.get())) << text;
  google::protobuf::util::JsonPrintOptions options;
  options.preserve_proto_field_names = true;
  options.always_print_primitive_fields = all_fields;
  std::string out;
  auto status = google::protobuf::util::MessageToJsonString(*m, &out, options);
  EXPECT_TRUE(status.ok()) << status.ToString();
  return out;
}

constexpr char kEverything[] = "tq.agentzoo.v1.Everything";

// Messages written by protobuf's JSON writer fit their schema.
TEST(SchemaValidationTest, WrittenInstancesValidate) {
  const char* kCases[] = {
      "",
      R"pb(db: 1.5
           fl: -2
           i32: -3
           s32: 4
           sf32: 5
           u32: 6
           f32: 7
           i64: -9000000000
           s64: 9
           sf64: 10
           u64: 18446744073709551615
           f64: 12
           flag: true
           text: "t"
           data: "\x00\xff"
           color: BLUE
           colors: [ RED, COLOR_UNSPECIFIED ]
           tags: [ "a", "b" ]
           maybe: 0
           name: "n"
           port: 8080)pb",
      R"pb(node {
             label: "root"
             parent {
               label: "p"
               leaf {
                 weight: 3
                 back { label: "b" }
               }
             }
             children { label: "c1" }
             children { children { label: "deep" } }
           }
           nodes { label: "x" }
           node_map {
             key: "k"
             value { leaf { weight: -1 } }
           }
           names { key: 5 value: "five" }
           chosen { weight: 1 }
           host: "h")pb",
      R"pb(any {
             [type.googleapis.com/tq.agentzoo.v1.Leaf] { weight: 2 }
           }
           attrs {
             fields {
               key: "a"
               value { list_value { values { number_value: 1 } } }
             }
           }
           val { string_value: "s" }
           list { values { bool_value: true } }
           wbool { value: true }
           wi32 { value: -1 }
           wu32 { value: 1 }
           wfloat { value: 1.25 }
           wdouble { value: 2.5 }
           wi64 { value: 7 }
           wu64 { value: 8 }
           wstr { value: "w" }
           wbytes { value: "b" }
           timeout { seconds: 90 }
           created_at { seconds: 1700000000 nanos: 5 }
           mask { paths: [ "a.b", "c" ] }
           stamps { seconds: 1 }
           stamps { seconds: 2 }
           nothing {}
           wait { seconds: 1 })pb",
      // An enum number the enum does not name is written bare.
      "color: 7 colors: [9]",
  };
  Checker checker(kEverything, false);
  for (const char* text : kCases) {
    for (bool all : {false, true}) {
      std::string written = ProtoJson(kEverything, text, all);
      EXPECT_EQ(checker.Check(json::parse(written)), "") << written;
    }
  }
}

TEST(SchemaValidationTest, SpecialFloats) {
  Checker checker(kEverything, false);
  auto m = schema::NewMessage(kEverything);
  const auto* d = m->GetDescriptor();
  const auto* r = m->GetReflection();
  r->SetDouble(m.get(), d->FindFieldByName("db"), std::numeric_limits<double>::quiet_NaN());
  r->SetFloat(m.get(), d->FindFieldByName("fl"), -std::numeric_limits<float>::infinity());
  google::protobuf::util::JsonPrintOptions options;
  options.preserve_proto_field_names = true;
  std::string out;
  ASSERT_TRUE(google::protobuf::util::MessageToJsonString(*m, &out, options).ok());
  EXPECT_EQ(checker.Check(json::parse(out)), "") << out;
}

TEST(SchemaValidationTest, ListResults) {
  Checker checker("tq.agentzoo.v1.Leaf", true);
  json list = json::array();
  list.push_back(json::parse(ProtoJson("tq.agentzoo.v1.Leaf", "weight: 1", false)));
  list.push_back(
      json::parse(ProtoJson("tq.agentzoo.v1.Leaf", R"(back { leaf { weight: 2 } })", false)));
  EXPECT_EQ(checker.Check(list), "") << list.dump();
  EXPECT_EQ(checker.Check(json::array()), "");
  EXPECT_NE(checker.Check(json::parse(R"({"weight":"1"})")), "");
  EXPECT_NE(checker.Check(json::parse(R"([{"weight":1}])")), "");
}

// Documents that are not protobuf JSON of the type are refused, at any depth.
TEST(SchemaValidationTest, InvalidInstancesRejected) {
  const char* kCases[] = {
      R"({"i64": 5})",    // 64-bit integers are strings
      R"({"i32": "5"})",  // 32-bit ones are numbers
      R"({"i32": 1.5})",
      R"({"db": "1.5"})",  // only the three special spellings
      R"({"flag": "true"})",
      R"({"text": 1})",
      R"({"color": true})",
      R"({"color": "GREEN"})",
      R"({"colors": "RED"})",  // repeated: an array
      R"({"tags": [1]})",
      R"({"name": "n", "wait": "1s"})",  // two members of one oneof
      R"({"host": "h", "port": "1"})",
      R"({"node_map": {"k": {"label": 1}}})",  // map values are checked
      R"({"node_map": []})",
      R"({"names": {"5": 5}})",
      R"({"node": {"children": [{"leaf": {"back": {"parent": {"label": false}}}}]}})",
      R"({"node": "root"})",
      R"({"created_at": 1700000000})",  // well-known types keep their JSON shape
      R"({"mask": {"paths": ["a"]}})",
      R"({"wi64": 7})",
      R"({"wfloat": "1.25"})",
      R"({"list": {}})",
      R"({"attrs": []})",
      R"({"stamps": [1]})",
      R"({"nothing": 0})",
      R"([])",
      R"("Everything")",
  };
  Checker checker(kEverything, false);
  for (const char* text : kCases) {
    EXPECT_NE(checker.Check(json::parse(text)), "") << text;
  }
  // Unknown members are not the schema's concern, and Value takes anything.
  EXPECT_EQ(checker.Check(json::parse(R"({"unknown": 1, "val": [1, "x", null]})")), "");
}

}  // namespace
}  // namespace tq::agent
