// The --ipv4-peering pairs: keys in any letter case, the ASN as a signed decimal.
#include <gtest/gtest.h>

#include "commands/cic/cic.h"
#include "schema/pool.h"

namespace tq::commands::cic {
namespace {

TEST(PeeringOfTest, Pairs) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> pairs;
    std::string want;  // the peering's text form, or the error
  };
  const std::vector<Case> cases = {
      {"empty", {}, ""},
      {"keys in any case", {{"Peer-IP", "10.1.0.1"}, {"ROZUZ-ip", "10.1.0.2"}},
       "peer_ip: \"10.1.0.1\" rozuz_ip: \"10.1.0.2\""},
      {"all", {{"peering-subnet", "10.1.0.0/30"}, {"peer-bgp-md5-key", "k"}},
       "peering_subnet: \"10.1.0.0/30\" peer_bgp_md5_key: \"k\""},
      {"plus sign", {{"peer-bgp-asn", "+65001"}}, "peer_bgp_asn: 65001"},
      {"minus sign", {{"peer-bgp-asn", "-1"}}, "peer_bgp_asn: -1"},
      {"not a number", {{"peer-bgp-asn", "abc"}},
       "flag --ipv4-peering - field peer-bgp-asn must be a valid ASN number"},
      {"empty number", {{"peer-bgp-asn", ""}},
       "flag --ipv4-peering - field peer-bgp-asn must be a valid ASN number"},
      {"two signs", {{"peer-bgp-asn", "+-1"}},
       "flag --ipv4-peering - field peer-bgp-asn must be a valid ASN number"},
      {"trailing text", {{"peer-bgp-asn", "12x"}},
       "flag --ipv4-peering - field peer-bgp-asn must be a valid ASN number"},
      {"unknown key as written", {{"Peer-Asn", "1"}},
       "flag --ipv4-peering - field Peer-Asn is not supported"},
  };
  for (const Case& c : cases) {
    auto peering = PeeringOf(c.pairs);
    std::string got = peering.ok() ? schema::ToDynamic(*peering)->ShortDebugString() : peering.error().Text();
    EXPECT_EQ(got, c.want) << c.name;
  }
}

}  // namespace
}  // namespace tq::commands::cic
