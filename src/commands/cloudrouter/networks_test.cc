// The network values of --vpc-net and its kin.
#include <gtest/gtest.h>

#include "commands/cloudrouter/cloudrouter.h"
#include "schema/pool.h"

namespace tq::commands::cloudrouter {
namespace {

std::string Text(const lib::errors::Result<std::vector<Network>>& r) {
  if (!r.ok()) return r.error().Text();
  std::string out;
  for (const Network& n : *r) out += schema::ToDynamic(n)->ShortDebugString() + ";";
  return out;
}

TEST(NetworksTest, Values) {
  struct Case {
    std::string name;
    std::vector<std::string> values;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"one network, two prefixes", {"id=net1,zone=z1,ipv4-prefixes=[10.0.0.0/24,10.0.1.0/24]"},
       "vpc_network_id: \"net1\" az_infos { manual_info { az_id: \"z1\" prefixes: \"10.0.0.0/24\" "
       "prefixes: \"10.0.1.0/24\" } };"},
      {"a bare first part is the id", {"net1,zone=z1,ipv4-prefixes=[10.0.0.0/24]"},
       "vpc_network_id: \"net1\" az_infos { manual_info { az_id: \"z1\" prefixes: \"10.0.0.0/24\" "
       "} };"},
      {"keys in any case", {"ID=net1,ZONE=z1,IPV4-PREFIXES=[10.0.0.0/24]"},
       "vpc_network_id: \"net1\" az_infos { manual_info { az_id: \"z1\" prefixes: \"10.0.0.0/24\" "
       "} };"},
      {"an empty list is one empty prefix", {"id=n,zone=z,ipv4-prefixes=[]"},
       "vpc_network_id: \"n\" az_infos { manual_info { az_id: \"z\" prefixes: \"\" } };"},
      {"an empty value too", {"id=n,zone=z,ipv4-prefixes="},
       "vpc_network_id: \"n\" az_infos { manual_info { az_id: \"z\" prefixes: \"\" } };"},
      {"no prefixes", {"id=n,zone=z"}, "flag --vpc-net - v4cidrs is missing"},
      {"no zone", {"id=net1,ipv4-prefixes=[10.0.0.0/24]"}, "flag --vpc-net - zone is missing"},
      {"no id", {"zone=z,ipv4-prefixes=[a]"}, "flag --vpc-net - id is missing"},
      {"prefixes first leave the zone unread", {"ipv4-prefixes=[a,b],id=net1,zone=z1"},
       "flag --vpc-net - zone is missing"},
      {"zones of one network merge",
       {"id=net1,zone=z1,ipv4-prefixes=[a]", "id=net2,zone=z1,ipv4-prefixes=[b]",
        "id=net1,zone=z2,ipv4-prefixes=[c]"},
       "vpc_network_id: \"net1\" az_infos { manual_info { az_id: \"z1\" prefixes: \"a\" } } "
       "az_infos { manual_info { az_id: \"z2\" prefixes: \"c\" } };"
       "vpc_network_id: \"net2\" az_infos { manual_info { az_id: \"z1\" prefixes: \"b\" } };"},
      {"none", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(ConvertNetworks(c.values)), c.want) << c.name;
}

TEST(NetworksTest, SingleNetwork) {
  auto one = SingleNetwork({"id=n,zone=z1,ipv4-prefixes=[a]", "id=n,zone=z2,ipv4-prefixes=[b]"},
                           "missing", "several");
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(Flat(*one).vpc_az_info_prefixes_size(), 2);
  EXPECT_EQ(Flat(*one).vpc_az_info_prefixes(1).az_id(), "z2");
  EXPECT_EQ(SingleNetwork({}, "missing", "several").error().Text(), "missing");
  EXPECT_EQ(SingleNetwork({"id=a,zone=z,ipv4-prefixes=[x]", "id=b,zone=z,ipv4-prefixes=[x]"},
                          "missing", "several")
                .error()
                .Text(),
            "several");
}

}  // namespace
}  // namespace tq::commands::cloudrouter
