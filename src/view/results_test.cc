#include "view/results.h"

#include <gtest/gtest.h>

#include "view/test_util.h"

namespace tq::view {
namespace {

using testing::Msg;

TEST(ResultsTest, NextPageTokenLine) {
  EXPECT_EQ(NextPageTokenLine(""), "");
  EXPECT_EQ(NextPageTokenLine("abc"), "\nNext page token: abc");
  PageResult page;
  EXPECT_FALSE(page.HasNextPage());
  EXPECT_EQ(page.ItemsLen(), 0u);
}

TEST(ResultsTest, OperationMetadataJson) {
  auto op = Msg("tarvon.rozuz.operation.Operation",
                "id: 'op1' description: 'Create thing' created_by: 'me' "
                "created_at { seconds: 1714548030 nanos: 250000000 }");
  OperationMetadata m = NewOperationMetadata(*op, Msg("tq.viewzoo.v1.Inner", "label: 'x' size: 0"));
  auto json = OperationMetadataJson(m, Global());
  ASSERT_TRUE(json.ok()) << json.error();
  EXPECT_EQ(*json,
            R"({"id":"op1","description":"Create thing","created_at":"2024-05-01T07:20:30.25Z",)"
            R"("created_by":"me","metadata":{"label":"x"}})");

  auto bare = Msg("tarvon.rozuz.operation.Operation");
  OperationResult result{NewOperationMetadata(*bare, nullptr), nullptr};
  EXPECT_TRUE(result.PrintsMetadataAsResponse());
  json = OperationMetadataJson(result.metadata, Global());
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(*json,
            R"({"id":"","description":"","created_at":"1970-01-01T00:00:00Z","created_by":"",)"
            R"("metadata":null})");
}

}  // namespace
}  // namespace tq::view
