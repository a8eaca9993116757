#include "agent/schema.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "schema/pool.h"

namespace tq::agent {
namespace {

using nlohmann::json;

constexpr char kZoo[] = "tq.agentzoo.v1.";

const google::protobuf::Descriptor* Zoo(const std::string& name) {
  const auto* d = schema::FindMessage(kZoo + name);
  EXPECT_NE(d, nullptr) << name;
  return d;
}

const google::protobuf::Descriptor* Wkt(const std::string& name) {
  const auto* d = schema::FindMessage("google.protobuf." + name);
  EXPECT_NE(d, nullptr) << name;
  return d;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The whole schema of a message with every field kind, checked by hand.
// TQ_UPDATE_GOLDEN=1 rewrites the file.
TEST(OutputSchemaTest, Golden) {
  const std::string path = std::string(TQ_AGENT_TESTDATA) + "/everything_schema.json";
  json got = OutputSchema(Zoo("Everything"), false);
  if (std::getenv("TQ_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path) << got.dump(2) << "\n";
  }
  json want = json::parse(ReadFile(path), nullptr, false);
  ASSERT_FALSE(want.is_discarded()) << path;
  EXPECT_EQ(got, want) << got.dump(2);
}

TEST(OutputSchemaTest, ResultShapes) {
  json get = OutputSchema(Zoo("Leaf"), false);
  EXPECT_EQ(get["$ref"], "#/$defs/tq.agentzoo.v1.Leaf");
  EXPECT_EQ(get.size(), 2u) << get.dump();
  EXPECT_EQ(get["$defs"].size(), 2u) << get.dump();  // Leaf and Node

  json list = OutputSchema(Zoo("Leaf"), true);
  EXPECT_EQ(list["type"], "array");
  EXPECT_EQ(list["items"], json({{"$ref", "#/$defs/tq.agentzoo.v1.Leaf"}}));
  EXPECT_EQ(list["$defs"], get["$defs"]);
  EXPECT_EQ(list.size(), 3u) << list.dump();

  // A well-known result: its fixed schema, nothing defined.
  EXPECT_EQ(OutputSchema(Wkt("Timestamp"), false), json::parse(R"({"type":"string","$defs":{}})"));
  EXPECT_EQ(OutputSchema(Wkt("Value"), true),
            json::parse(R"({"type":"array","items":{},"$defs":{}})"));
  // Empty is an ordinary message.
  EXPECT_EQ(OutputSchema(Wkt("Empty"), false), json::parse(R"({
    "$ref":"#/$defs/google.protobuf.Empty",
    "$defs":{"google.protobuf.Empty":{"type":"object","properties":{}}}})"));
}

TEST(OutputSchemaTest, KeysInByteOrder) {
  // The reply writer prints members as stored: ascending byte order.
  std::string text = OutputSchema(Zoo("Leaf"), true).dump();
  EXPECT_EQ(text.rfind(R"({"$defs":{"tq.agentzoo.v1.Leaf":{"properties":{"back":)", 0), 0u) << text;
  const std::string tail = R"(,"items":{"$ref":"#/$defs/tq.agentzoo.v1.Leaf"},"type":"array"})";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

TEST(MessageSchemaTest, RecursionEndsInReferences) {
  json defs = json::object();
  EXPECT_EQ(MessageSchema(Zoo("Node"), defs), json({{"$ref", "#/$defs/tq.agentzoo.v1.Node"}}));
  ASSERT_EQ(defs.size(), 2u) << defs.dump();
  const json& node = defs["tq.agentzoo.v1.Node"]["properties"];
  EXPECT_EQ(node["parent"]["$ref"], "#/$defs/tq.agentzoo.v1.Node");
  EXPECT_EQ(node["children"]["items"]["$ref"], "#/$defs/tq.agentzoo.v1.Node");
  EXPECT_EQ(node["leaf"]["$ref"], "#/$defs/tq.agentzoo.v1.Leaf");
  // Through another message, back to the first.
  EXPECT_EQ(defs["tq.agentzoo.v1.Leaf"]["properties"]["back"]["$ref"],
            "#/$defs/tq.agentzoo.v1.Node");

  // A second walk over the same map adds nothing and only refers.
  json before = defs;
  EXPECT_EQ(MessageSchema(Zoo("Leaf"), defs)["$ref"], "#/$defs/tq.agentzoo.v1.Leaf");
  EXPECT_EQ(defs, before);
}

TEST(MessageSchemaTest, GroupsAreMessages) {
  json defs = json::object();
  MessageSchema(Zoo("Legacy"), defs);
  EXPECT_EQ(defs, json::parse(R"({
    "tq.agentzoo.v1.Legacy":{"type":"object","properties":{
      "grp":{"$ref":"#/$defs/tq.agentzoo.v1.Legacy.Grp"},
      "item":{"type":"array","items":{"$ref":"#/$defs/tq.agentzoo.v1.Legacy.Item"}}}},
    "tq.agentzoo.v1.Legacy.Grp":{"type":"object","properties":{"count":{"type":"string"}}},
    "tq.agentzoo.v1.Legacy.Item":{"type":"object","properties":{"key":{"type":"string"}}}})"));
}

TEST(MessageSchemaTest, WellKnownTypesNeverDefined) {
  json defs = json::object();
  EXPECT_EQ(MessageSchema(Wkt("Duration"), defs), json({{"type", "string"}}));
  EXPECT_TRUE(defs.empty());

  // Only the zoo's own messages (and Empty) get definitions from Everything.
  MessageSchema(Zoo("Everything"), defs);
  std::string names;
  for (const auto& [name, def] : defs.items()) names += name + " ";
  EXPECT_EQ(names,
            "google.protobuf.Empty tq.agentzoo.v1.Everything tq.agentzoo.v1.Leaf "
            "tq.agentzoo.v1.Node ");
}

TEST(OneofConstraintsTest, OnlyRealOneofsInOrder) {
  json got = OneofConstraints(Zoo("Everything"));
  // `maybe` (proto3 optional) gives none; `choice` then `target`.
  EXPECT_EQ(got, json::parse(R"([
    {"oneOf":[{"required":["name"]},{"required":["chosen"]},{"required":["wait"]},
              {"not":{"anyOf":[{"required":["name"]},{"required":["chosen"]},{"required":["wait"]}]}}]},
    {"oneOf":[{"required":["host"]},{"required":["port"]},
              {"not":{"anyOf":[{"required":["host"]},{"required":["port"]}]}}]}
  ])"));
  EXPECT_EQ(OneofConstraints(Zoo("Node")), json::array());
}

TEST(WellKnownSchemaTest, Table) {
  const json kFloat =
      json::parse(R"({"anyOf":[{"type":"number"},{"enum":["NaN","Infinity","-Infinity"]}]})");
  const struct {
    const char* name;
    json want;
  } kCases[] = {
      {"google.protobuf.Any", {{"type", "object"}}},
      {"google.protobuf.Struct", {{"type", "object"}}},
      {"google.protobuf.Value", json::object()},
      {"google.protobuf.ListValue", {{"type", "array"}}},
      {"google.protobuf.BoolValue", {{"type", "boolean"}}},
      {"google.protobuf.Int32Value", {{"type", "integer"}}},
      {"google.protobuf.UInt32Value", {{"type", "integer"}}},
      {"google.protobuf.FloatValue", kFloat},
      {"google.protobuf.DoubleValue", kFloat},
      {"google.protobuf.Int64Value", {{"type", "string"}}},
      {"google.protobuf.UInt64Value", {{"type", "string"}}},
      {"google.protobuf.StringValue", {{"type", "string"}}},
      {"google.protobuf.BytesValue", {{"type", "string"}}},
      {"google.protobuf.Duration", {{"type", "string"}}},
      {"google.protobuf.Timestamp", {{"type", "string"}}},
      {"google.protobuf.FieldMask", {{"type", "string"}}},
  };
  for (const auto& c : kCases) {
    auto got = WellKnownSchema(c.name);
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.want) << c.name;
  }
  for (const char* name : {"google.protobuf.Empty", "google.rpc.Status", "google.type.TimeOfDay",
                           "tq.agentzoo.v1.Leaf", "Timestamp", ""}) {
    EXPECT_FALSE(WellKnownSchema(name).has_value()) << name;
  }
}

}  // namespace
}  // namespace tq::agent
