#include "endpointtree/convert.h"

#include <gtest/gtest.h>

#include "endpointtree/test_fixture.h"

namespace tq::endpointtree {
namespace {

EndpointRef At(std::string address, bool plaintext = false, bool insecure = false) {
  return std::make_shared<Endpoint>(Endpoint{std::move(address), plaintext, insecure});
}

TEST(FromPrefixToEndpointTest, EmptyMapGivesEmptyTreeAndBack) {
  Endpoints tree = FromPrefixToEndpoint({}, FixtureSchema());
  EXPECT_TRUE(tree.Empty());
  EXPECT_TRUE(PrefixToEndpoint(tree).empty());
}

TEST(FromPrefixToEndpointTest, ExactNamesSetPlacesAndNothingIsPropagated) {
  PrefixMap map = {
      {"tarvon.rozuz.priv", {"root:443", {}}},
      {"tarvon.rozuz.priv.iam.v1", {"iam:443", {}}},
      {"tarvon.rozuz.priv.iam.v1.ServiceAccountService", {"sa:443", {}}},
      {"tarvon.rozuz.priv.iam.v1.ServiceAccountService.Get", {"method:443", {}}},
      {"tarvon.rozuz", {"above:443", {}}},
      {"tarvon.rozuz.priv.nowhere", {"none:443", {}}},
      {"tarvon.rozuz.priv.datatransfer.v1.EndpointService", {"", {}}},
  };
  Endpoints tree = FromPrefixToEndpoint(map, FixtureSchema());
  EXPECT_EQ(*tree.Get("tarvon.rozuz.priv"), (Endpoint{"root:443"}));
  EXPECT_EQ(*tree.Get("tarvon.rozuz.priv.iam.v1"), (Endpoint{"iam:443"}));
  EXPECT_EQ(*tree.Get("tarvon.rozuz.priv.iam.v1.ServiceAccountService"), (Endpoint{"sa:443"}));
  // The slot named Endpoint is set, not its node; an empty address is carried over.
  EXPECT_EQ(*tree.Get("tarvon.rozuz.priv.datatransfer.v1.EndpointService"), (Endpoint{""}));
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.datatransfer.v1"), nullptr);
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.iam.v1.RoleService"), nullptr);
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.iam.v1.inner"), nullptr);
  EXPECT_EQ(PrefixToEndpoint(tree).size(), 4u);  // keys that name no place are dropped
}

TEST(FromPrefixToEndpointTest, SharedParametersGiveSeparateEqualRecords) {
  PrefixMap map = {
      {"tarvon.rozuz.priv.iam", {"same:443", {EndpointOption::kSkipTLSVerify}}},
      {"tarvon.rozuz.priv.compute", {"same:443", {EndpointOption::kSkipTLSVerify}}},
  };
  Endpoints tree = FromPrefixToEndpoint(map, FixtureSchema());
  EndpointRef a = tree.Get("tarvon.rozuz.priv.iam");
  EndpointRef b = tree.Get("tarvon.rozuz.priv.compute");
  EXPECT_NE(a, b);
  EXPECT_EQ(*a, *b);
  EXPECT_TRUE(a->insecure);
  EXPECT_EQ(PrefixToEndpoint(tree), map);
}

TEST(FromPrefixToEndpointTest, BothOptionsSetBothFlagsAndFlattenToPlaintext) {
  PrefixMap map = {
      {"tarvon.rozuz.priv.iam",
       {"both:443", {EndpointOption::kSkipTLSVerify, EndpointOption::kPlaintext}}},
  };
  Endpoints tree = FromPrefixToEndpoint(map, FixtureSchema());
  EXPECT_EQ(*tree.Get("tarvon.rozuz.priv.iam"), (Endpoint{"both:443", true, true}));
  EXPECT_EQ(PrefixToEndpoint(tree).at("tarvon.rozuz.priv.iam"),
            (EndpointParams{"both:443", {EndpointOption::kPlaintext}}));
}

TEST(PrefixToEndpointTest, PropagatedRootFlattensToEveryPlace) {
  Endpoints tree(FixtureSchema());
  tree.Set("tarvon.rozuz.priv", At("root:443", false, true));
  ASSERT_FALSE(tree.PropagateEndpoints());
  PrefixMap map = PrefixToEndpoint(tree);
  ASSERT_EQ(map.size(), FixturePlaces().size());
  for (const std::string& name : FixturePlaces()) {
    EXPECT_EQ(map.at(name), (EndpointParams{"root:443", {EndpointOption::kSkipTLSVerify}})) << name;
  }
  EXPECT_EQ(FromPrefixToEndpoint(map, FixtureSchema()), tree);
}

}  // namespace
}  // namespace tq::endpointtree
