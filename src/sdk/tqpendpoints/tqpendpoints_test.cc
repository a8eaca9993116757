#include "sdk/tqpendpoints/tqpendpoints.h"

#include <gtest/gtest.h>

#include "lib/errors/sdk_errors.h"

namespace tq::sdk::tqpendpoints {
namespace {

using Kind = EndpointTables::Kind;

std::string AddrOf(const std::shared_ptr<PrefixEndpointsResolver>& r, std::string_view method) {
  auto endpoint = r->Resolve(Context::Background(), method);
  return endpoint.ok() ? (*endpoint)->addr : "";
}

TEST(TqpEndpointsTest, TablesDecodeWithTheirEntries) {
  struct Case {
    Kind kind;
    const char* key;
    size_t entries;
  };
  const Case cases[] = {
      {Kind::kStable, "PreProd", 134},
      {Kind::kStable, "Prod", 136},
      {Kind::kStable, "Kesh", 23},
      {Kind::kStable, "Kz", 86},
      {Kind::kUnstable, "Prod", 193},
      {Kind::kUnstable, "PreProd", 197},
      {Kind::kUnstable, "Kesh", 30},
      {Kind::kUnstable, "Kz", 102},
      {Kind::kUnstable, "VessmarkAwsProd", 14},
      {Kind::kUnstable, "VessmarkAwsPreprod", 14},
      {Kind::kUnstable, "HwBlueLab", 18},
      {Kind::kUnstable, "InternalDev", 12},
      {Kind::kUnstable, "InternalProd", 38},
      {Kind::kUnstable, "InternalPrestable", 16},
      {Kind::kUnstable, "Testing", 48},
      {Kind::kUnstable, "Tarvon", 23},
      {Kind::kUnstable, "PrivateTesting", 19},
      {Kind::kUnstable, "RozuzVM", 15},
  };
  for (const auto& c : cases) {
    const PrefixToEndpoint* table = EndpointTables::Get(c.kind).Table(c.key);
    ASSERT_NE(table, nullptr) << c.key;
    EXPECT_EQ(table->size(), c.entries) << c.key;
  }
  EXPECT_EQ(EndpointTables::Get(Kind::kStable).Table("Testing"), nullptr);
}

TEST(TqpEndpointsTest, Installations) {
  EXPECT_EQ(WellKnownEnvironments().size(), 30u);
  for (const char* name : {"prod", "kz", "hw-blue-lab", "hw4-lab", "hw-vpc-dev6-lab"}) {
    EXPECT_TRUE(IsWellKnownEnvironment(name)) << name;
  }
  for (const char* name : {"hw4", "Prod", "kesh", "private-testing", ""}) {
    EXPECT_FALSE(IsWellKnownEnvironment(name)) << name;
  }
  EXPECT_EQ(WellKnownFederationEndpoint("cloudvm"), "");
  EXPECT_TRUE(WellKnownFederationEndpoint("hw12-lab").ends_with(":9090"));
  EXPECT_TRUE(WellKnownFederationEndpoint("hw-blue-lab").ends_with(":9090"));
  EXPECT_EQ(WellKnownEnvironmentDomain("internal-prod"), WellKnownEnvironmentDomain("tarvon"));
  EXPECT_EQ(WellKnownEnvironmentDomain("nowhere"), "");
}

TEST(TqpEndpointsTest, ByNameOverridesDomainDefaults) {
  const auto& stable = EndpointTables::Get(Kind::kStable);
  auto prod = stable.ByName("prod");
  ASSERT_TRUE(prod);
  const PrefixToEndpoint& table = *stable.Table("Prod");
  auto defaults = DefaultStableDomainEndpoints(WellKnownEnvironmentDomain("prod"));
  // In both: the table's address.
  EXPECT_EQ(AddrOf(prod, "tarvon.rozuz.priv.k8s.v1.ClusterService.Get"),
            table.Get("tarvon.rozuz.priv.k8s")->addr());
  EXPECT_NE(table.Get("tarvon.rozuz.priv.k8s")->addr(),
            defaults.Get("tarvon.rozuz.priv.k8s")->addr());
  // A default below a table prefix is gone.
  EXPECT_EQ(AddrOf(prod, "tarvon.rozuz.priv.bastion.v1.SSHExecService.Exec"),
            table.Get("tarvon.rozuz.priv.bastion")->addr());
  // A default the table does not cover stays.
  EXPECT_EQ(AddrOf(prod, "tarvon.rozuz.priv.edr.v1.dpl.X.Get"),
            defaults.Get("tarvon.rozuz.priv.edr.v1.dpl")->addr());
  EXPECT_EQ(stable.ByName("nowhere"), nullptr);

  // Unstable: the unstable table on top of the stable map.
  const auto& unstable = EndpointTables::Get(Kind::kUnstable);
  EXPECT_EQ(AddrOf(unstable.ByName("prod"), "tarvon.rozuz.priv.k8s.v1.ClusterService.Get"),
            unstable.Table("Prod")->Get("tarvon.rozuz.priv.k8s")->addr());
  // A lab: the lab table with its ports.
  EXPECT_TRUE(AddrOf(unstable.ByName("hw4-lab"), "tarvon.rozuz.priv.compute.v1.X.Get")
                  .ends_with(".hw4.rozuz-lab.example:19051"));
  EXPECT_TRUE(AddrOf(unstable.ByName("hw4-lab"), "tarvon.rozuz.priv.iam.v1.IamTokenService.Create")
                  .ends_with(":14282"));
}

TEST(TqpEndpointsTest, ByDomain) {
  const auto& unstable = EndpointTables::Get(Kind::kUnstable);
  std::string domain = WellKnownEnvironmentDomain("internal-prod");
  // Dots around the domain are ignored; "internal-prod" comes before "tarvon".
  auto by_domain = unstable.ByDomain("." + domain + ".");
  auto internal_prod = unstable.ByName("internal-prod");
  for (const auto& [prefix, params] : unstable.Table("InternalProd")->entries()) {
    EXPECT_EQ(AddrOf(by_domain, prefix + ".M"), AddrOf(internal_prod, prefix + ".M")) << prefix;
  }
  EXPECT_EQ(by_domain->prefix_to_endpoint().size(), internal_prod->prefix_to_endpoint().size());

  auto unknown = unstable.ByDomain("example.org");
  EXPECT_EQ(unknown->prefix_to_endpoint().size(), 8u);
  EXPECT_EQ(AddrOf(unknown, "tarvon.rozuz.priv.edr.v1.X.Get"), "edr.private-api.example.org:443");
}

TEST(TqpEndpointsTest, TablesOfNoInstallation) {
  // Kesh and PrivateTesting are reached only through their own tables.
  const auto& unstable = EndpointTables::Get(Kind::kUnstable);
  auto kesh = unstable.TableResolver("Kesh");
  ASSERT_TRUE(kesh);
  EXPECT_EQ(kesh->prefix_to_endpoint().size(), 30u);
  ASSERT_TRUE(unstable.TableResolver("PrivateTesting"));
  EXPECT_EQ(unstable.TableResolver("Nowhere"), nullptr);
}

TEST(TqpEndpointsTest, LabAndDefaultTables) {
  EXPECT_EQ(HardwareLabEndpoints("lab.example").size(), 15u);
  EXPECT_EQ(DefaultStableDomainEndpoints("d.example").size(), 8u);
}

TEST(TqpEndpointsDeathTest, EmptyDomain) {
  EXPECT_DEATH(EndpointTables::Get(Kind::kStable).ByDomain(""), "empty domain");
}

}  // namespace
}  // namespace tq::sdk::tqpendpoints
