// Masking of the interconnect messages before they are logged: the BGP MD5 key
// of a peering is hidden wherever a connection, a request or a list of them
// holds one, including the result of a finished operation; nothing of the
// trunk connections, tickets or either router version is secret.
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lib/mask/masker.h"
#include "schema/pool.h"

namespace tq {
namespace {

namespace pb = google::protobuf;

std::unique_ptr<pb::Message> Parse(const std::string& type, const std::string& text) {
  std::unique_ptr<pb::Message> m = schema::NewMessage(type);
  EXPECT_NE(m, nullptr) << type;
  if (m != nullptr) EXPECT_TRUE(pb::TextFormat::ParseFromString(text, m.get())) << text;
  return m;
}

std::string Text(const pb::Message& m) {
  std::string out;
  pb::TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  printer.PrintToString(m, &out);
  return out;
}

TEST(InterconnectMasking, PeeringKeys) {
  const std::string cic = "tarvon.rozuz.cic.v1.";
  struct Case {
    std::string type, text, want;
  } cases[] = {
      {"Peering", "peer_ip: '192.0.2.1' peer_bgp_asn: 64500 peer_bgp_md5_key: 's3cret'",
       "peer_ip: \"192.0.2.1\" peer_bgp_asn: 64500 peer_bgp_md5_key: \"*** hidden ***\" "},
      {"Peering", "peer_ip: '192.0.2.1'", "peer_ip: \"192.0.2.1\" "},
      {"CreatePrivateConnectionRequest", "name: 'a' ipv4_peering { peer_bgp_md5_key: 'k' }",
       "name: \"a\" ipv4_peering { peer_bgp_md5_key: \"*** hidden ***\" } "},
      {"UpdatePrivateConnectionRequest", "ipv4_peering { peer_bgp_md5_key: 'k' }",
       "ipv4_peering { peer_bgp_md5_key: \"*** hidden ***\" } "},
      // One key set, one empty, one connection without a peering.
      {"ListPrivateConnectionsResponse",
       "private_connections { id: 'a' ipv4_peering { peer_bgp_md5_key: 'k' } } "
       "private_connections { id: 'b' ipv4_peering { peer_ip: 'x' } } "
       "private_connections { id: 'c' }",
       "private_connections { id: \"a\" ipv4_peering { peer_bgp_md5_key: \"*** hidden ***\" } } "
       "private_connections { id: \"b\" ipv4_peering { peer_ip: \"x\" } } "
       "private_connections { id: \"c\" } "},
      {"BatchGetPrivateConnectionsResponse",
       "private_connections { ipv4_peering { peer_bgp_md5_key: 'k' } }",
       "private_connections { ipv4_peering { peer_bgp_md5_key: \"*** hidden ***\" } } "},
      {"ListTrunkConnectionPublicConnectionsResponse",
       "public_connections { id: 'a' } public_connections { ipv4_peering { peer_bgp_md5_key: 'k' } "
       "}",
       "public_connections { id: \"a\" } "
       "public_connections { ipv4_peering { peer_bgp_md5_key: \"*** hidden ***\" } } "},
  };
  for (const Case& c : cases) {
    auto m = Parse(cic + c.type, c.text);
    ASSERT_NE(m, nullptr);
    lib::mask::HideSensitive(m.get());
    EXPECT_EQ(Text(*m), c.want) << c.type;
    lib::mask::HideSensitive(m.get());  // masking twice changes nothing more
    EXPECT_EQ(Text(*m), c.want) << c.type;
  }
}

// A finished operation in a list carries the connection with its key masked.
TEST(InterconnectMasking, OperationResults) {
  auto connection = Parse("tarvon.rozuz.cic.v1.PublicConnection",
                          "id: 'p' ipv4_peering { peer_bgp_md5_key: 'k' }");
  auto list = Parse("tarvon.rozuz.cic.v1.ListPublicConnectionOperationsResponse",
                    "operations { id: 'o1' done: true } operations { id: 'o2' }");
  ASSERT_NE(connection, nullptr);
  ASSERT_NE(list, nullptr);
  const pb::FieldDescriptor* ops = list->GetDescriptor()->FindFieldByName("operations");
  pb::Message* op = list->GetReflection()->MutableRepeatedMessage(list.get(), ops, 0);
  pb::Message* any =
      op->GetReflection()->MutableMessage(op, op->GetDescriptor()->FindFieldByName("response"));
  any->GetReflection()->SetString(any, any->GetDescriptor()->FindFieldByName("type_url"),
                                  "type.googleapis.com/tarvon.rozuz.cic.v1.PublicConnection");
  any->GetReflection()->SetString(any, any->GetDescriptor()->FindFieldByName("value"),
                                  connection->SerializeAsString());
  lib::mask::HideSensitive(list.get());
  auto unpacked = schema::NewMessage("tarvon.rozuz.cic.v1.PublicConnection");
  ASSERT_TRUE(unpacked->ParseFromString(
      any->GetReflection()->GetString(*any, any->GetDescriptor()->FindFieldByName("value"))));
  EXPECT_EQ(Text(*unpacked), "id: \"p\" ipv4_peering { peer_bgp_md5_key: \"*** hidden ***\" } ");
}

TEST(InterconnectMasking, NothingElseIsHidden) {
  struct Case {
    std::string type, text;
  } cases[] = {
      {"tarvon.rozuz.cic.v1.TrunkConnection",
       "id: 't' name: 'n' partner_joint_info { service_key: 'sk' } labels { key: 'k' value: 'v' }"},
      {"tarvon.rozuz.cic.v1.TrunkConnectionTicket",
       "id: 't' spec { name: 'n' user_message: 'call me' }"},
      {"tarvon.rozuz.cic.v1.Partner", "id: 'p' url: 'https://partner.example'"},
      {"tarvon.rozuz.cloudrouter.v1.RoutingInstance",
       "id: 'r' vpc_info { vpc_network_id: 'n' } labels { key: 'k' value: 'v' }"},
      {"tarvon.rozuz.cloudrouter.v1.ListRoutingInstanceOperationsResponse",
       "operations { id: 'o1' } next_page_token: 't'"},
      {"tarvon.rozuz.cloudrouter.v2.Peering", "id: 'p' peer_id: 'c' peer_type: BMS_VRF"},
      {"tarvon.rozuz.cloudrouter.v2.ListPeeringOperationsResponse", "operations { id: 'o' }"},
  };
  for (const Case& c : cases) {
    auto m = Parse(c.type, c.text);
    ASSERT_NE(m, nullptr);
    std::unique_ptr<pb::Message> before(m->New());
    before->CopyFrom(*m);
    lib::mask::HideSensitive(m.get());
    EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*before, *m)) << c.type;
  }
  EXPECT_FALSE(lib::mask::HasMasker(
      schema::Pool()->FindMessageTypeByName("tarvon.rozuz.cic.v1.TrunkConnection")));
  EXPECT_TRUE(lib::mask::HasMasker(schema::Pool()->FindMessageTypeByName(
      "tarvon.rozuz.cic.v1.ListTrunkConnectionPrivateConnectionsResponse")));
}

void CollectTypes(const pb::Descriptor* d, std::vector<std::string>* out) {
  if (d->options().map_entry()) return;
  out->push_back(d->full_name());
  for (int i = 0; i < d->nested_type_count(); ++i) CollectTypes(d->nested_type(i), out);
}

// Exactly the messages that hold the key, directly or through a field, or
// list operations have a masker.
TEST(InterconnectMasking, TypesWithMasker) {
  const std::set<std::string> want = {
      "tarvon.rozuz.cic.v1.Peering",
      "tarvon.rozuz.cic.v1.PeeringRequest",
      "tarvon.rozuz.cic.v1.PrivateConnection",
      "tarvon.rozuz.cic.v1.ListPrivateConnectionsResponse",
      "tarvon.rozuz.cic.v1.CreatePrivateConnectionRequest",
      "tarvon.rozuz.cic.v1.UpdatePrivateConnectionRequest",
      "tarvon.rozuz.cic.v1.ListPrivateConnectionOperationsResponse",
      "tarvon.rozuz.cic.v1.BatchGetPrivateConnectionsResponse",
      "tarvon.rozuz.cic.v1.PublicConnection",
      "tarvon.rozuz.cic.v1.ListPublicConnectionsResponse",
      "tarvon.rozuz.cic.v1.ListPublicConnectionOperationsResponse",
      "tarvon.rozuz.cic.v1.ListTrunkConnectionPrivateConnectionsResponse",
      "tarvon.rozuz.cic.v1.ListTrunkConnectionPublicConnectionsResponse",
      "tarvon.rozuz.cic.v1.ListTrunkConnectionOperationsResponse",
      "tarvon.rozuz.cloudrouter.v1.ListRoutingInstanceOperationsResponse",
      "tarvon.rozuz.cloudrouter.v2.ListPeeringOperationsResponse",
      "tarvon.rozuz.cloudrouter.v2.ListRoutingInstanceOperationsResponse",
  };
  std::set<std::string> have;
  int types = 0;
  for (const std::string& prefix :
       {std::string("tarvon/rozuz/cic/"), std::string("tarvon/rozuz/cloudrouter/")}) {
    for (const char* file : {"v1/common/lag_allocation_settings.proto",
                             "v1/common/lag_info.proto",
                             "v1/partner.proto",
                             "v1/partner_service.proto",
                             "v1/peering.proto",
                             "v1/peering_request.proto",
                             "v1/point_of_presence.proto",
                             "v1/point_of_presence_service.proto",
                             "v1/private_connection.proto",
                             "v1/private_connection_service.proto",
                             "v1/public_connection.proto",
                             "v1/public_connection_service.proto",
                             "v1/trunk_connection.proto",
                             "v1/trunk_connection_service.proto",
                             "v1/trunk_connection_ticket.proto",
                             "v1/trunk_connection_ticket_service.proto",
                             "v1/routing_instance.proto",
                             "v1/routing_instance_service.proto",
                             "v1/zonal_shift_service.proto",
                             "v2/service/peering.proto",
                             "v2/service/peering_service.proto",
                             "v2/service/routing_instance.proto",
                             "v2/service/routing_instance_service.proto"}) {
      const pb::FileDescriptor* f = schema::Pool()->FindFileByName(prefix + file);
      if (f == nullptr) continue;  // each file lives under one of the two prefixes
      std::vector<std::string> names;
      for (int i = 0; i < f->message_type_count(); ++i) CollectTypes(f->message_type(i), &names);
      for (const std::string& name : names) {
        ++types;
        if (lib::mask::HasMasker(schema::Pool()->FindMessageTypeByName(name))) have.insert(name);
      }
    }
  }
  EXPECT_EQ(types, 139);  // map entries left out
  EXPECT_EQ(have, want);
}

}  // namespace
}  // namespace tq
