#include "commands/cloudrouter/v0/networks.h"

#include <gtest/gtest.h>

namespace tq::commands::cloudrouter::v0 {
namespace {

TEST(NetworksTest, ValuesOfOneNetworkMergeTheirZones) {
  auto nets = ParseNetworks({"id=n1,zone=za,ipv4-prefixes=[10.0.0.0/24,10.0.1.0/24]",
                             "n2,ZONE=zb,ipv4-prefixes=10.2.0.0/16",
                             "id=n1,zone=zc,ipv4-prefixes=[]"});
  ASSERT_TRUE(nets.ok()) << nets.error();
  ASSERT_EQ(nets->size(), 2u);
  EXPECT_EQ((*nets)[0].id, "n1");
  ASSERT_EQ((*nets)[0].zones.size(), 2u);
  EXPECT_EQ((*nets)[0].zones[0].prefixes,
            (std::vector<std::string>{"10.0.0.0/24", "10.0.1.0/24"}));
  EXPECT_EQ((*nets)[0].zones[1].id, "zc");
  // An empty bracketed list keeps its one empty item: the service judges it.
  EXPECT_EQ((*nets)[0].zones[1].prefixes, (std::vector<std::string>{""}));
  EXPECT_EQ((*nets)[1].id, "n2");
  EXPECT_EQ((*nets)[1].zones[0].id, "zb");
}

TEST(NetworksTest, MissingPartsAreNamed) {
  struct Case {
    const char* value;
    const char* error;
  } cases[] = {
      {"zone=za,ipv4-prefixes=[a]", "flag --vpc-net - id is missing"},
      {"id=n1,ipv4-prefixes=[a]", "flag --vpc-net - zone is missing"},
      {"id=n1,zone=za", "flag --vpc-net - v4cidrs is missing"},
      // The third comma belongs to the prefix part, so a late zone is not read.
      {"id=n1,ipv4-prefixes=[a,b],zone=za", "flag --vpc-net - zone is missing"},
  };
  for (const Case& c : cases) {
    auto nets = ParseNetworks({"id=ok,zone=z,ipv4-prefixes=[x]", c.value});
    ASSERT_FALSE(nets.ok()) << c.value;
    EXPECT_EQ(nets.error().Text(), c.error) << c.value;
  }
  auto none = ParseNetworks({});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace tq::commands::cloudrouter::v0
