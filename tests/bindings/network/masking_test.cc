// Masking of the VPC and DNS messages: no field of them is secret, so zones,
// record sets, endpoints and the operation lists come out of the masker as
// they went in (the operations of a list mask only what their own types hold).
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/mask/masker.h"
#include "schema/pool.h"

namespace tq {
namespace {

namespace pb = google::protobuf;

TEST(NetworkMasking, NothingIsHidden) {
  struct Case {
    std::string type, text;
  } cases[] = {
      {"tarvon.rozuz.dns.v1.DnsZone",
       "id: 'z' name: 'n' labels { key: 'k' value: 'v' } zone: 'example.com.' "
       "private_visibility { network_ids: 'nnnnnnnnnnnnnnnnnnnn' }"},
      {"tarvon.rozuz.dns.v1.RecordSetDiff",
       "additions { name: 'www' type: 'TXT' ttl: 60 data: 'v=spf1 -all' description: 'd' }"},
      {"tarvon.rozuz.dns.v1.ListDnsZoneOperationsResponse", "next_page_token: 't'"},
      {"tarvon.rozuz.dns.v1.ListDnsFirewallOperationsResponse",
       "operations { id: 'o1' description: 'd' } operations { id: 'o2' } next_page_token: 't'"},
      {"tarvon.rozuz.dns.v1.ListDnsInboundEndpointOperationsResponse", ""},
      {"tarvon.rozuz.vpc.v1.privatelink.ListPrivateEndpointOperationsResponse",
       "operations { id: 'o1' } next_page_token: 't'"},
      {"tarvon.rozuz.vpc.v1.ListSubnetOperationsResponse", "operations { id: 'o1' }"},
      {"tarvon.rozuz.vpc.v1.Address",
       "name: 'a' external_ipv4_address { address: '192.0.2.1' zone_id: 'z' } "
       "dns_records { fqdn: 'a.example.' }"},
      {"tarvon.rozuz.vpc.v1.SecurityGroupRuleSpec",
       "description: 'd' protocol_name: 'TCP' cidr_blocks { v4_cidr_blocks: '10.0.0.0/8' }"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<pb::Message> m = schema::NewMessage(c.type);
    ASSERT_NE(m, nullptr) << c.type;
    ASSERT_TRUE(pb::TextFormat::ParseFromString(c.text, m.get())) << c.text;
    std::unique_ptr<pb::Message> before(m->New());
    before->CopyFrom(*m);
    lib::mask::HideSensitive(m.get());
    EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*before, *m)) << c.type;
  }
}

}  // namespace
}  // namespace tq
