// Validation of the interconnect and cloud-router messages: label maps with
// their key and value rules, name patterns with and without the empty
// alternative, required enums and wrappers, the LAG oneof, update masks, and
// the descent into listed connections, networks, zones and id lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/validate/test_util.h"
#include "schema/pool.h"

namespace tq {
namespace {

using lib::validate::testing::Check;
using lib::validate::testing::CheckUnder;
using lib::validate::testing::Make;
using lib::validate::testing::Rep;
using lib::validate::testing::RunTable;
using V = std::vector<std::string>;

const std::string kRequired = "Field is required";
const std::string kName =
    "Field does not match the pattern /|[a-zA-Z]([-_a-zA-Z0-9]{0,61}[a-zA-Z0-9])?/";
const std::string kStrictName =
    "Field does not match the pattern /[a-zA-Z]([-_a-zA-Z0-9]{0,61}[a-zA-Z0-9])?/";
const std::string kKey = "Field does not match the pattern /[a-z][-_0-9a-z]*/";
const std::string kValue = "Field does not match the pattern /[-_0-9a-z]*/";
const std::string kKeyLength = "Length must be in the range of 1 to 63";
const std::string kValueLength = "Length must be less than or equal to 63";
const std::string kPageMax = "Value must be less than or equal to 1000";
const std::string kLen50 = "Length must be less than or equal to 50";

std::string Cic(const std::string& name) { return "tarvon.rozuz.cic.v1." + name; }
std::string R1(const std::string& name) { return "tarvon.rozuz.cloudrouter.v1." + name; }
std::string R2(const std::string& name) { return "tarvon.rozuz.cloudrouter.v2." + name; }

std::string Labels(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "labels { key: 'k" + std::to_string(i) + "' value: 'v' } ";
  return out;
}

// The same name and label rules on every request that creates or updates a
// named, labelled resource.
TEST(InterconnectValidation, NamesAndLabels) {
  struct Request {
    std::string type, base, prefix;
  } requests[] = {
      {Cic("CreatePrivateConnectionRequest"), "", ""},
      {Cic("UpdatePrivateConnectionRequest"), "", ""},
      {Cic("UpdateTrunkConnectionRequest"), "", ""},
      {R1("CreateRoutingInstanceRequest"), "folder_id: 'f'", ""},
      {R1("UpdateRoutingInstanceRequest"), "routing_instance_id: 'r'", ""},
      {R2("CreatePeeringRequest"),
       "folder_id: 'f' routing_instance_id: 'r' peer_type: CIC_PRIVATE_CONNECTION peer_id: 'p'",
       ""},
      {R2("UpdatePeeringRequest"), "peering_id: 'p'", ""},
      {R2("CreateRoutingInstanceRequest"), "folder_id: 'f'", ""},
      {R2("UpdateRoutingInstanceRequest"), "routing_instance_id: 'r'", ""},
  };
  for (const Request& r : requests) {
    RunTable(r.type, r.base,
             {
                 {"", {}},
                 {"name: 'a'", {}},
                 {"name: '" + Rep("a", 63) + "'", {}},
                 {"name: '" + Rep("a", 64) + "'", {"name: " + kName}},
                 {"name: 'a-'", {"name: " + kName}},
                 {"name: '1a'", {"name: " + kName}},
                 {Labels(64), {}},
                 {Labels(65), {"labels: Number of elements must be less than or equal to 64"}},
                 {"labels { key: '" + Rep("k", 64) + "' value: 'v' }",
                  {"labels[" + Rep("k", 64) + "]: " + kKeyLength}},
                 {"labels { key: 'Env' value: 'v' }", {"labels[Env]: " + kKey}},
                 {"labels { key: '' value: 'v' }", {"labels: " + kKeyLength, "labels: " + kKey}},
                 {"labels { key: 'k' value: 'Prod' }", {"labels: " + kValue}},
                 {"labels { key: 'k' value: '" + Rep("v", 64) + "' }", {"labels: " + kValueLength}},
                 {"labels { key: 'k' value: '' }", {}},
             });
  }
}

TEST(InterconnectValidation, Connections) {
  RunTable(
      Cic("GetPrivateConnectionRequest"), "",
      {{"", {"private_connection_id: " + kRequired}},
       {"private_connection_id: '" + Rep("p", 51) + "'", {"private_connection_id: " + kLen50}}});
  RunTable(Cic("ListPrivateConnectionsRequest"), "folder_id: 'f'",
           {{"page_size: 1001", {"page_size: " + kPageMax}}, {"page_size: -1", {}}});
  // The update and route requests do not require their id; routes are not looked into.
  RunTable(
      Cic("UpdatePrivateConnectionRequest"), "",
      {{"", {}},
       {"name: '" + Rep("a", 64) + "' update_mask { paths: 'description' }", {}},
       {"ipv4_peering { peer_ip: '" + Rep("1", 51) + "' }", {"ipv4_peering.peer_ip: " + kLen50}},
       {"ipv4_static_routes { prefix: 'not a prefix' }", {}}});
  RunTable(Cic("UpsertStaticRouteRequest"), "", {{"ipv4_static_routes { prefix: 'x' }", {}}});
  RunTable(Cic("MovePublicConnectionRequest"), "",
           {{"", {"public_connection_id: " + kRequired, "destination_folder_id: " + kRequired}}});
  RunTable(Cic("ListPublicConnectionOperationsRequest"), "public_connection_id: 'p'",
           {{"page_size: 5000 page_token: '" + Rep("t", 500) + "'", {}}});
  // Peering keys count characters, not bytes.
  RunTable(Cic("Peering"), "",
           {{"peer_bgp_md5_key: '" + Rep("\xc3\xa9", 200) + "'", {}},
            {"peer_bgp_md5_key: '" + Rep("k", 201) + "'",
             {"peer_bgp_md5_key: Length must be less than or equal to 200"}}});
  // Listed connections are checked under their index.
  auto list = Make(Cic("ListTrunkConnectionPrivateConnectionsResponse"),
                   "private_connections { } private_connections { ipv4_peering { "
                   "peer_bgp_md5_key: '" +
                       Rep("k", 201) + "' } }");
  EXPECT_EQ(Check(*list), V{"private_connections[1].ipv4_peering.peer_bgp_md5_key: Length must "
                            "be less than or equal to 200"});
  auto publics = Make(Cic("ListPublicConnectionsResponse"),
                      "public_connections { ipv4_allowed_service_types: 99 "
                      "ipv4_peer_announced_prefixes: 'x' } "
                      "public_connections { ipv4_peering { peer_bgp_md5_key: '" +
                          Rep("k", 201) + "' } }");
  EXPECT_EQ(Check(*publics), V{"public_connections[1].ipv4_peering.peer_bgp_md5_key: Length must "
                               "be less than or equal to 200"});
}

TEST(InterconnectValidation, TrunkConnectionsAndTickets) {
  RunTable(Cic("BatchGetTrunkConnectionsRequest"), "",
           {{"trunk_connection_ids: 'a' trunk_connection_ids: 'b' trunk_connection_ids: '" +
                 Rep("t", 1001) + "'",
             {"trunk_connection_ids[2]: Length must be less than or equal to 1000"}}});
  RunTable(
      Cic("UpdateTrunkConnectionRequest"), "",
      {{"trunk_connection_id: '" + Rep("t", 51) + "' update_mask { paths: 'description' }", {}},
       {"labels { key: '' value: '" + Rep("v", 64) + "' }",
        {"labels: " + kKeyLength, "labels: " + kKey, "labels: " + kValueLength}}});
  const std::string spec = "capacity: CAPACITY_1_GBPS point_of_presence_id { value: '' } name: 'a'";
  RunTable(Cic("CreateTrunkConnectionTicketRequest"), "folder_id: 'f' spec { " + spec + " }",
           {{"", {}},
            {"spec { name: '' }", {"spec.name: " + kStrictName}},
            {"spec { name: '" + Rep("a", 64) + "' }", {"spec.name: " + kStrictName}},
            {"spec { capacity: CAPACITY_UNSPECIFIED }", {"spec.capacity: " + kRequired}},
            {"spec { capacity: 19 }", {"spec.capacity: Invalid enum value"}},
            {"spec { capacity: 18 }", {}},
            {"spec { user_message: '" + Rep("m", 2001) + "' }",
             {"spec.user_message: Length must be less than or equal to 2000"}},
            {"spec { labels { key: 'Env' value: 'v' } }", {"spec.labels[Env]: " + kKey}}});
  EXPECT_EQ(Check(*Make(Cic("CreateTrunkConnectionTicketRequest"), "folder_id: 'f'")),
            V{"spec: " + kRequired});
  auto no_pop = Make(Cic("TrunkConnectionTicketSpec"), "name: 'a' capacity: 1");
  EXPECT_EQ(Check(*no_pop), V{"point_of_presence_id: " + kRequired});
  // The LAG oneof has no exactly-one rule; a set size is held to 1..10 with all 64 bits.
  const std::string range = "lag_size: Value must be in the range of 1 to 10";
  RunTable(Cic("common.LagAllocationSettingsRequest"), "",
           {{"", {}},
            {"lag_size: 1", {}},
            {"lag_size: 10", {}},
            {"lag_size: 0", {range}},
            {"lag_size: -1", {range}},
            {"lag_size: 4294967301", {range}}});
  auto lag = Make(Cic("common.LagAllocationSettingsRequest"), "lag_size: 11");
  EXPECT_EQ(CheckUnder(*lag, {"other"}), V{});
  EXPECT_EQ(CheckUnder(*lag, {"lag_size"}), V{range});
  RunTable(Cic("TrunkConnectionTicketSpec.LagDirectJoint"), "transceiver_type: 1",
           {{"", {"lag_allocation_settings: " + kRequired}},
            {"lag_allocation_settings { }", {}},
            {"lag_allocation_settings { lag_size: 11 }", {"lag_allocation_settings." + range}},
            {"transceiver_type: 6 lag_allocation_settings { }",
             {"transceiver_type: Invalid enum value"}}});
}

TEST(InterconnectValidation, RoutingInstancesV1) {
  RunTable(R1("CreateRoutingInstanceRequest"), "folder_id: 'f'",
           {{"folder_id: '' vpc_info { }",
             {"folder_id: " + kRequired, "vpc_info[0].vpc_network_id: " + kRequired}},
            {"vpc_info { vpc_network_id: 'n' az_infos { } az_infos { manual_info { az_id: '' } } }",
             {"vpc_info[0].az_infos[0].manual_info: " + kRequired,
              "vpc_info[0].az_infos[1].manual_info.az_id: " + kRequired}},
            {"cic_private_connection_info { cic_private_connection_id: '" + Rep("c", 51) + "' }",
             {"cic_private_connection_info[0].cic_private_connection_id: " + kLen50}}});
  std::string zones;
  for (int i = 0; i < 51; ++i) zones += "az_infos { manual_info { az_id: 'z' } } ";
  RunTable(R1("RoutingInstance"), "",
           {{"name: '' labels { key: 'K' value: 'V' }", {}},
            {"vpc_info { vpc_network_id: 'n' " + zones + "}",
             {"vpc_info[0].az_infos: Number of elements must be in the range of 0 to 50"}}});
  RunTable(R1("UpsertPrefixesRequest"), "routing_instance_id: 'r' vpc_network_id: 'n'",
           {{"vpc_az_info_prefixes { az_id: 'z' prefixes: 'not a prefix' } "
             "vpc_az_info_prefixes { az_id: '' }",
             {"vpc_az_info_prefixes[1].az_id: " + kRequired}}});
  RunTable(R1("UpdatePrefixMaskRequest"),
           "routing_instance_id: 'r' vpc_network_id: 'n' az_id: 'z' prefix: 'p'",
           {{"new_mask: 0", {}},
            {"new_mask: 31", {}},
            {"new_mask: 32", {"new_mask: Value must be in the range of 0 to 31"}},
            {"new_mask: -1", {"new_mask: Value must be in the range of 0 to 31"}}});
  EXPECT_EQ(Check(*Make(R1("MovePrefixRequest"), "")),
            (V{"routing_instance_id: " + kRequired, "src_vpc_network_id: " + kRequired,
               "src_az_id: " + kRequired, "dst_vpc_network_id: " + kRequired,
               "dst_az_id: " + kRequired, "prefix: " + kRequired}));
  // The deprecated lists of an update are still looked into; a mask narrows the whole request.
  RunTable(R1("UpdateRoutingInstanceRequest"), "",
           {{"routing_instance_id: 'r' vpc_info { }", {"vpc_info[0].vpc_network_id: " + kRequired}},
            {"update_mask { paths: 'labels' }", {}},
            {"", {"routing_instance_id: " + kRequired}}});
  std::string ids;
  for (int i = 0; i < 10001; ++i) ids += "deleted_vpc_network_ids: '' ";
  RunTable(R1("UpdateNetworksRequest"), "routing_instance_id: 'r'",
           {{ids,
             {"deleted_vpc_network_ids: Number of elements must be less than or equal to "
              "10000"}},
            {"added_vpc_networks { vpc_network_id: 'n' vpc_az_info_prefixes { } }",
             {"added_vpc_networks[0].vpc_az_info_prefixes[0].az_id: " + kRequired}}});
}

TEST(InterconnectValidation, ZonalShifts) {
  const std::string one = "Number of elements must be greater than or equal to 1";
  RunTable(R1("RoutingInstanceZonalShiftRequest"), "zone_id: 'z'",
           {{"", {}},
            {"folder_ids { }", {"folder_ids.ids: " + one}},
            {"routing_instance_ids { ids: 'r' }", {}},
            {"zone_id: ''", {"zone_id: " + kRequired}},
            {"zone_id: '" + Rep("z", 51) + "'", {"zone_id: " + kLen50}}});
  RunTable(R1("ListDisabledRoutingInstancesRequest"), "",
           {{"page_size: -5", {}},
            {"page_size: 5000", {}},
            {"rozuz_ids { }", {"rozuz_ids.ids: " + one}},
            {"rozuz_ids { ids: 'c' }", {}}});
  EXPECT_EQ(Check(*Make(R1("RoutingInstanceZonalShiftMetadata"), "routing_instance_ids { }")),
            V{"routing_instance_ids.ids: " + one});
}

TEST(InterconnectValidation, CloudRouterV2) {
  const std::string base =
      "folder_id: 'f' routing_instance_id: 'r' peer_type: CIC_PRIVATE_CONNECTION peer_id: 'p'";
  RunTable(R2("CreatePeeringRequest"), base,
           {{"peer_type: PEER_TYPE_UNSPECIFIED", {"peer_type: " + kRequired}},
            {"peer_type: 1", {"peer_type: Invalid enum value"}},
            {"peer_type: BMS_VRF", {}},
            {"peer_id: '" + Rep("p", 51) + "'", {"peer_id: " + kLen50}}});
  RunTable(
      R2("UpdatePeeringRequest"), "",
      {{"", {"peering_id: " + kRequired}},
       {"update_mask { paths: 'labels' } name: '1a' description: '" + Rep("d", 257) + "'", {}}});
  RunTable(R2("ListRoutingInstancePeeringsRequest"), "routing_instance_id: 'r'",
           {{"page_size: 1000", {}},
            {"page_size: 1001", {"page_size: " + kPageMax}},
            {"page_token: '" + Rep("t", 101) + "'",
             {"page_token: Length must be less than or equal to 100"}}});
  RunTable(
      R2("UpdateRoutingInstanceRequest"), "",
      {{"update_mask { paths: 'description' }", {}}, {"", {"routing_instance_id: " + kRequired}}});
  EXPECT_EQ(Check(*Make(R2("MovePeeringRequest"), "")),
            (V{"peering_id: " + kRequired, "destination_folder_id: " + kRequired}));
}

}  // namespace
}  // namespace tq
