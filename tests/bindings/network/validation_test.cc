// Validation of the DNS requests and resources: zone and name patterns, label
// maps, id and record lists with their uniqueness, page sizes, update masks
// and the descent into nested zones, firewalls and record sets. The VPC and
// private-endpoint messages carry no rules at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/validate/test_util.h"
#include "schema/pool.h"

namespace tq {
namespace {

namespace pb = google::protobuf;
using lib::validate::testing::Check;
using lib::validate::testing::Make;
using lib::validate::testing::Rep;
using lib::validate::testing::RunTable;
using V = std::vector<std::string>;

const std::string kRequired = "Field is required";
const std::string kUnique = "Elements must be unique";
const std::string kName = "Field does not match the pattern /|[a-z]([-a-z0-9]{0,61}[a-z0-9])?/";
const std::string kZone = "Field does not match the pattern /[.]|[a-z0-9][-a-z0-9.]*\\./";
const std::string kKey = "Field does not match the pattern /[a-z][-_./\\@0-9a-z]*/";
const std::string kValue = "Field does not match the pattern /[-_./\\@0-9a-z]*/";
const std::string kKeyLength = "Length must be in the range of 1 to 63";
const std::string kTtl = "Value must be in the range of 0 to 2147483647";
const std::string kPage01000 = "Value must be in the range of 0 to 1000";
const std::string kPageMax = "Value must be less than or equal to 1000";

std::string Dns(const std::string& name) { return "tarvon.rozuz.dns.v1." + name; }
std::string Q(const std::string& s) { return "'" + s + "'"; }

TEST(DnsZoneValidation, CreateZoneAndName) {
  const std::string base = "folder_id: 'f' zone: 'example.com.'";
  RunTable(
      Dns("CreateDnsZoneRequest"), base,
      {
          {"", {}},
          {"zone: ''", {"zone: " + kRequired, "zone: " + kZone}},
          {"zone: '.'", {}},
          {"zone: 'example.com'", {"zone: " + kZone}},
          {"zone: 'Example.com.'", {"zone: " + kZone}},
          {"zone: '" + Rep("a", 255) + ".'", {"zone: Length must be less than or equal to 255"}},
          {"name: ''", {}},
          {"name: '1zone'", {"name: " + kName}},
          {"name: 'a-'", {"name: " + kName}},
          {"name: '" + Rep("a", 63) + "'", {}},
          {"labels { key: 'k' value: '" + Rep("a", 64) + "' }",
           {"labels: Length must be less than or equal to 63"}},
          {"labels { key: 'Key' value: 'v' }", {"labels[Key]: " + kKey}},
          {"labels { key: 'k' value: 'V' }", {"labels: " + kValue}},
      });
  // Nothing but the folder and zone is required.
  EXPECT_EQ(Check(*Make(Dns("CreateDnsZoneRequest"), "")),
            (V{"folder_id: " + kRequired, "zone: " + kRequired, "zone: " + kZone}));
}

TEST(DnsZoneValidation, PrivateNetworkIds) {
  const std::string id = Rep("n", 20);
  std::string many;
  for (int i = 0; i < 129; ++i) {
    std::string s = std::to_string(i);
    many += "network_ids: '" + Rep("n", 20 - s.size()) + s + "' ";
  }
  const std::string base = "folder_id: 'f' zone: '.'";
  RunTable(
      Dns("CreateDnsZoneRequest"), base,
      {
          {"private_visibility { " + many + "}",
           {"private_visibility.network_ids: Number of elements must be in the range of 0 "
            "to 128"}},
          {"private_visibility { network_ids: 'a' network_ids: 'b' network_ids: '" + Rep("n", 19) +
               "' }",
           {"private_visibility.network_ids[0]: Length must be equal to 20",
            "private_visibility.network_ids[1]: Length must be equal to 20",
            "private_visibility.network_ids[2]: Length must be equal to 20"}},
          {"private_visibility { network_ids: " + Q(id) + " network_ids: " + Q(id) +
               " network_ids: " + Q(id) + " network_ids: 'x' }",
           {"private_visibility.network_ids[3]: Length must be equal to 20",
            "private_visibility.network_ids: " + kUnique}},
          {"private_visibility { network_ids: " + Q(id) + " network_ids: " + Q(Rep("N", 20)) + " }",
           {}},
          {"public_visibility { }", {}},
      });
  // A listed zone is checked under its index.
  auto list = Make(
      Dns("ListDnsZonesResponse"),
      "dns_zones { } dns_zones { private_visibility { network_ids: '" + Rep("n", 21) + "' } }");
  EXPECT_EQ(Check(*list),
            V{"dns_zones[1].private_visibility.network_ids[0]: Length must be equal to 20"});
}

TEST(DnsZoneValidation, IdsPagesAndMasks) {
  struct Case {
    std::string type, text;
    V want;
  } cases[] = {
      {"GetDnsZoneRequest", "", {"dns_zone_id: " + kRequired}},
      {"DeleteDnsZoneRequest", "", {}},
      {"UpdateDnsZoneRequest", "", {}},
      {"MoveDnsZoneRequest",
       "",
       {"dns_zone_id: " + kRequired, "destination_folder_id: " + kRequired}},
      {"ListDnsZonesRequest", "folder_id: 'f' page_size: -1", {}},
      {"ListDnsZonesRequest", "folder_id: 'f' page_size: 1001", {"page_size: " + kPageMax}},
      {"ListDnsZoneOperationsRequest", "page_size: -1", {"page_size: " + kPage01000}},
      {"ListDnsZoneRecordSetsRequest", "page_size: -1", {}},
      {"UpdateDnsZonePrivateNetworksRequest", "private_network_id_additions: ''", {}},
      {"UpdateDnsZoneRequest",
       "dns_zone_id: '" + Rep("z", 256) + "' name: '1' update_mask { paths: 'description' }",
       {}},
      {"UpdateDnsZoneRequest",
       "name: '1' private_visibility { network_ids: 'x' } update_mask { paths: "
       "'private_visibility.network_ids' }",
       {"private_visibility.network_ids[0]: Length must be equal to 20"}},
      {"UpdateDnsZoneRequest", "name: '1'", {"name: " + kName}},
  };
  for (const Case& c : cases) {
    auto m = Make(Dns(c.type), c.text);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Check(*m), c.want) << c.type << " { " << c.text << " }";
  }
}

TEST(DnsRecordSetValidation, RecordSet) {
  const std::string base = "name: 'www' type: 'A' ttl: 300";
  RunTable(Dns("RecordSet"), base + " data: '10.0.0.1'",
           {
               {"", {}},
               {"ttl: -1", {"ttl: " + kTtl}},
               {"ttl: 2147483648", {"ttl: " + kTtl}},
               {"ttl: 0", {}},
               {"ttl: 2147483647", {}},
               {"name: ''", {"name: Length must be in the range of 1 to 254"}},
               {"type: ''", {"type: Length must be in the range of 1 to 20"}},
               {"data: '10.0.0.1 '", {}},
               {"data: 'a' data: 'b' data: '10.0.0.1' data: '10.0.0.1'", {"data: " + kUnique}},
               {"data: '' data: '10.0.0.1'",
                {"data[1]: Length must be in the range of 1 to 1024", "data: " + kUnique}},
           });
  EXPECT_EQ(Check(*Make(Dns("RecordSet"), base)),
            V{"data: Number of elements must be in the range of 1 to 1024"});
}

TEST(DnsRecordSetValidation, Lists) {
  const std::string good = "{ name: 'a' type: 'A' data: 'x' } ";
  std::string additions;
  for (int i = 0; i < 1001; ++i) additions += "additions " + good;
  EXPECT_EQ(Check(*Make(Dns("UpdateRecordSetsRequest"), additions + "additions { }")),
            (V{"additions: Number of elements must be less than or equal to 1000",
               "additions[1001].name: Length must be in the range of 1 to 254",
               "additions[1001].type: Length must be in the range of 1 to 20",
               "additions[1001].data: Number of elements must be in the range of 1 to 1024"}));
  EXPECT_EQ(Check(*Make(Dns("UpsertRecordSetsRequest"),
                        "merges " + good + "merges " + good +
                            "merges { name: 'a' type: 'A' data: 'x' ttl: -5 } deletions { ttl: "
                            "-1 name: 'a' type: 'A' data: 'x' }")),
            (V{"deletions[0].ttl: " + kTtl, "merges[2].ttl: " + kTtl}));
  // Two identical record sets in one list pass; the diff checks additions first.
  EXPECT_EQ(
      Check(*Make(Dns("RecordSetDiff"), "deletions { } additions " + good + "additions " + good)),
      (V{"deletions[0].name: Length must be in the range of 1 to 254",
         "deletions[0].type: Length must be in the range of 1 to 20",
         "deletions[0].data: Number of elements must be in the range of 1 to 1024"}));
  RunTable(Dns("GetDnsZoneRecordSetRequest"), "name: 'www' type: 'A'",
           {
               {"", {}},
               {"type: ''", {"type: " + kRequired}},
               {"type: '" + Rep("A", 11) + "'", {"type: Length must be less than or equal to 10"}},
           });
}

TEST(DnsInboundEndpointValidation, Requests) {
  EXPECT_EQ(Check(*Make(Dns("CreateDnsInboundEndpointRequest"), "")),
            (V{"folder_id: " + kRequired, "network_id: " + kRequired, "address_id: " + kRequired}));
  const std::string base = "folder_id: 'f' network_id: 'n' address_id: 'a'";
  std::string labels;
  for (int i = 0; i < 65; ++i) labels += "labels { key: 'k" + std::to_string(i) + "' value: 'v' } ";
  RunTable(Dns("CreateDnsInboundEndpointRequest"), base,
           {
               {"folder_id: '" + Rep("f", 51) + "'",
                {"folder_id: Length must be less than or equal to 50"}},
               {"folder_id: '" + Rep("\xc3\xa9", 50) + "'", {}},
               {"name: '" + Rep("a", 63) + "'", {}},
               {"name: '" + Rep("a", 64) + "'", {"name: " + kName}},
               {"name: 'a-'", {"name: " + kName}},
               {"labels { key: 'k' value: 'Upper' }", {"labels: " + kValue}},
               {"labels { key: '1k' value: 'v' }", {"labels[1k]: " + kKey}},
               {labels, {"labels: Number of elements must be less than or equal to 64"}},
           });
  RunTable(Dns("ListDnsInboundEndpointsRequest"), "folder_id: 'f'",
           {{"page_size: -1", {"page_size: " + kPage01000}}});
  RunTable(Dns("ListDnsInboundEndpointOperationsRequest"), "dns_inbound_endpoint_id: 'e'",
           {{"page_size: -1", {}}, {"page_size: 1001", {"page_size: " + kPageMax}}});
  RunTable(Dns("UpdateDnsInboundEndpointRequest"), "update_mask { paths: 'description' }",
           {{"", {}},
            {"description: '" + Rep("d", 257) + "'",
             {"description: Length must be less than or equal to 256"}}});
}

TEST(DnsFirewallValidation, Requests) {
  EXPECT_EQ(Check(*Make(Dns("CreateDnsFirewallRequest"), "")), V{"folder_id: " + kRequired});
  EXPECT_EQ(Check(*Make(Dns("UpdateDnsFirewallRequest"), "")), V{"dns_firewall_id: " + kRequired});
  std::string block, ids;
  for (int i = 0; i < 256; ++i) block += "blacklist_fqdns: 'h" + std::to_string(i) + ".' ";
  for (int i = 0; i < 101; ++i) ids += "resource_ids: 'r" + std::to_string(i) + "' ";
  RunTable(
      Dns("CreateDnsFirewallRequest"), "folder_id: 'f'",
      {
          {"whitelist_fqdns: 'a.' whitelist_fqdns: '" + Rep("b", 256) + "' whitelist_fqdns: 'a.'",
           {"whitelist_fqdns[1]: Length must be less than or equal to 255",
            "whitelist_fqdns: " + kUnique}},
          {"blacklist_fqdns: 'a.com' blacklist_fqdns: 'A.com' blacklist_fqdns: 'a.com.'", {}},
          {block, {"blacklist_fqdns: Number of elements must be less than or equal to 255"}},
          {"resource_config { " + ids + "}",
           {"resource_config.resource_ids: Number of elements must be in the range of 0 to "
            "100"}},
          {"name: ''", {}},
          {"name: '" + Rep("a", 64) + "'", {"name: " + kName}},
          {"labels { key: 'k' value: 'Upper' }", {"labels: " + kValue}},
          {"labels { key: '1k' value: 'v' }", {"labels[1k]: " + kKey}},
          {"labels { key: '' value: 'v' }", {"labels: " + kKeyLength, "labels: " + kKey}},
      });
  struct Case {
    std::string type, text;
    V want;
  } cases[] = {
      {"ListDnsFirewallsRequest", "folder_id: 'f' page_size: -1", {}},
      {"ListDnsFirewallOperationsRequest", "page_size: -1", {"page_size: " + kPage01000}},
      {"GetDnsFirewallRequest", "dns_firewall_id: '" + Rep("i", 300) + "'", {}},
      {"DeleteDnsFirewallRequest",
       "dns_firewall_id: '" + Rep("i", 300) + "'",
       {"dns_firewall_id: Length must be less than or equal to 255"}},
      {"ListDnsFirewallOperationsRequest", "", {}},
      {"UpdateDnsFirewallRequest", "update_mask { paths: 'name' }", {}},
      {"ListDnsFirewallsResponse",
       "dns_firewalls { } dns_firewalls { } dns_firewalls { whitelist_fqdns: 'a' "
       "whitelist_fqdns: 'a' }",
       {"dns_firewalls[2].whitelist_fqdns: " + kUnique}},
  };
  for (const Case& c : cases) {
    auto m = Make(Dns(c.type), c.text);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Check(*m), c.want) << c.type << " { " << c.text << " }";
  }
}

// The VPC and private-endpoint packages have no rules: empty requests pass.
TEST(VpcValidation, NoRules) {
  for (const char* type :
       {"tarvon.rozuz.vpc.v1.CreateSubnetRequest", "tarvon.rozuz.vpc.v1.CreateAddressRequest",
        "tarvon.rozuz.vpc.v1.UpdateSecurityGroupRulesRequest",
        "tarvon.rozuz.vpc.v1.privatelink.CreatePrivateEndpointRequest",
        "tarvon.rozuz.vpc.v1.privatelink.ListPrivateEndpointsRequest"}) {
    auto m = Make(type, "");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Check(*m), V{}) << type;
  }
}

}  // namespace
}  // namespace tq
