#include <gtest/gtest.h>

#include "endpointtree/naming.h"
#include "endpointtree/schema.h"
#include "endpointtree/tree.h"

namespace tq::endpointtree {
namespace {

// The built-in shape: the schema's private services and the supplementary list, without
// clashes, every record reachable by its dotted name.
TEST(InventoryTest, DefaultShapeHoldsBothSources) {
  auto schema = Schema::Default();
  std::vector<std::string> from_schema = SchemaPrivateServices();
  ASSERT_FALSE(from_schema.empty());
  for (const std::string& name : from_schema) EXPECT_TRUE(schema->FindPlace(name)) << name;
  for (const std::string& name : SupplementaryServices()) {
    EXPECT_TRUE(schema->FindPlace(name)) << name;
  }
  EXPECT_TRUE(schema->FindPlace("tarvon.rozuz.priv.iam.v1.ServiceAccountService"));
}

TEST(InventoryTest, DefaultShapeFollowsTheNamingRules) {
  Endpoints tree;
  ASSERT_TRUE(tree.Set("tarvon.rozuz.priv.serverless.apigateway.v1.QuotaService",
                       std::make_shared<Endpoint>()));
  lib::errors::Error err = tree.PropagateEndpoints();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(),
            "ServerlessAPIGatewayV1Services+Quota: endpoint address should not be empty");
  // Every node's children: versions first, each key unique and made of lower-case letters,
  // digits and hyphens.
  std::function<void(const NodeSpec&)> check = [&](const NodeSpec& node) {
    for (size_t i = 1; i < node.children.size(); ++i) {
      const NodeSpec& a = node.children[i - 1];
      const NodeSpec& b = node.children[i];
      EXPECT_TRUE(SubNodeLess(a.pb, a.field, b.pb, b.field)) << a.name << " " << b.name;
    }
    for (const NodeSpec& child : node.children) {
      EXPECT_EQ(child.key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"),
                std::string::npos)
          << child.name;
      check(child);
    }
  };
  check(tree.schema().root());
}

}  // namespace
}  // namespace tq::endpointtree
