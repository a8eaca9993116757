#include "output/nested_table.h"
#include "schema/pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "output/test_messages.h"

namespace tq::output {
namespace {

TEST(NestedTable, Example) {
  auto t = ConvertGeneric("", nlohmann::json::parse(R"({"id":"a1","disk":{"size":"10"}})"));
  EXPECT_EQ(t->Render(),
            "+-------------+\n| id | a1     |\n|+-----------+|\n||   disk    ||\n|+-----------+|\n"
            "|| size | 10 ||\n|+-----------+|\n+-------------+\n");
  auto empty = ConvertGeneric("", nlohmann::json::parse(R"({"a":null,"b":{},"c":[]})"));
  EXPECT_EQ(empty->Render(), "+--+\n+--+\n");
}

TEST(NestedTable, ListsOfRawMessagesAreGeneratedRecords) {
  const google::protobuf::Descriptor* zoo = schema::FindMessage("outputzoo.v1.Zoo");
  Result list = Result::MessageList(zoo, {Zoo("id: \"a\" i64: 5 status: RUNNING instance_id: \"i\"")});
  auto t = ConvertTable("", list);
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ((*t)->Render(),
            "+--------------------+\n"
            "|+------------------+|\n"
            "||       [0]        ||\n"
            "|+------------------+|\n"
            "|| i64    | 5       ||\n"
            "|| id     | a       ||\n"
            "|| status | 2       ||\n"
            "||+----------------+||\n"
            "|||     Target     |||\n"
            "||+----------------+||\n"
            "||| InstanceId | i |||\n"
            "||+----------------+||\n"
            "|+------------------+|\n"
            "+--------------------+\n");
}

}  // namespace
}  // namespace tq::output
