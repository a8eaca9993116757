// The interconnect and cloud-router packages: files, services with their RPCs
// in order, the operation types of every operation-returning method, the
// endpoint and lint options, and the enums whose numbers have gaps.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "schema/options.h"
#include "schema/pool.h"
#include "tarvon/rozuz/api/tools/options.pb.h"

namespace tq {
namespace {

namespace pb = google::protobuf;

int CountMessages(const pb::Descriptor* d) {
  int n = 1;
  for (int i = 0; i < d->nested_type_count(); ++i) n += CountMessages(d->nested_type(i));
  return n;
}

int CountEnums(const pb::Descriptor* d) {
  int n = d->enum_type_count();
  for (int i = 0; i < d->nested_type_count(); ++i) n += CountEnums(d->nested_type(i));
  return n;
}

const pb::FileDescriptor* File(const std::string& name) {
  const pb::FileDescriptor* f = schema::Pool()->FindFileByName("tarvon/rozuz/" + name);
  EXPECT_NE(f, nullptr) << name;
  return f;
}

// Enums, messages (map entries included) and services of each file.
TEST(InterconnectSchema, Files) {
  struct Case {
    std::string file;
    int enums, messages, services;
  } cases[] = {
      {"cic/v1/common/lag_allocation_settings.proto", 0, 2, 0},
      {"cic/v1/common/lag_info.proto", 0, 1, 0},
      {"cic/v1/common/transceiver_type.proto", 1, 0, 0},
      {"cic/v1/package_options.proto", 0, 0, 0},
      {"cic/v1/partner.proto", 2, 1, 0},
      {"cic/v1/partner_service.proto", 0, 3, 1},
      {"cic/v1/peering.proto", 0, 1, 0},
      {"cic/v1/peering_request.proto", 0, 1, 0},
      {"cic/v1/point_of_presence.proto", 0, 1, 0},
      {"cic/v1/point_of_presence_service.proto", 0, 3, 1},
      {"cic/v1/private_connection.proto", 1, 3, 0},
      {"cic/v1/private_connection_service.proto", 0, 21, 1},
      {"cic/v1/public_connection.proto", 2, 2, 0},
      {"cic/v1/public_connection_service.proto", 0, 7, 1},
      {"cic/v1/trunk_connection.proto", 2, 5, 0},
      {"cic/v1/trunk_connection_service.proto", 0, 18, 1},
      {"cic/v1/trunk_connection_ticket.proto", 1, 6, 0},
      {"cic/v1/trunk_connection_ticket_service.proto", 0, 7, 1},
      {"cloudrouter/v1/package_options.proto", 0, 0, 0},
      {"cloudrouter/v1/routing_instance.proto", 1, 6, 0},
      {"cloudrouter/v1/routing_instance_service.proto", 0, 26, 1},
      {"cloudrouter/v1/zonal_shift_service.proto", 1, 6, 1},
      {"cloudrouter/v2/service/peer_type.proto", 1, 0, 0},
      {"cloudrouter/v2/service/peering.proto", 1, 2, 0},
      {"cloudrouter/v2/service/peering_service.proto", 0, 15, 1},
      {"cloudrouter/v2/service/routing_instance.proto", 1, 2, 0},
      {"cloudrouter/v2/service/routing_instance_service.proto", 0, 16, 1},
  };
  for (const Case& c : cases) {
    const pb::FileDescriptor* f = File(c.file);
    if (f == nullptr) continue;
    int enums = f->enum_type_count(), messages = 0;
    for (int i = 0; i < f->message_type_count(); ++i) {
      messages += CountMessages(f->message_type(i));
      enums += CountEnums(f->message_type(i));
    }
    EXPECT_EQ(enums, c.enums) << c.file;
    EXPECT_EQ(messages, c.messages) << c.file;
    EXPECT_EQ(f->service_count(), c.services) << c.file;
  }
  // The ticket's spec message lives with the ticket, not with the trunk connection.
  const pb::Descriptor* spec =
      schema::Pool()->FindMessageTypeByName("tarvon.rozuz.cic.v1.TrunkConnectionTicketSpec");
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->file()->name(), "tarvon/rozuz/cic/v1/trunk_connection_ticket.proto");
}

// Every service of the three packages with its RPCs in order.
TEST(InterconnectSchema, ServicesAndRpcs) {
  const std::map<std::string, std::vector<std::string>> want = {
      {"cic.v1.PartnerService", {"Get", "List"}},
      {"cic.v1.PointOfPresenceService", {"Get", "List"}},
      {"cic.v1.PrivateConnectionService",
       {"Get", "List", "Create", "Update", "Delete", "Move", "ListOperations", "UpsertStaticRoute",
        "RemoveStaticRoute", "BatchGet"}},
      {"cic.v1.PublicConnectionService", {"Get", "List", "Move", "ListOperations"}},
      {"cic.v1.TrunkConnectionService",
       {"Get", "BatchGet", "List", "Update", "Delete", "ListPrivateConnections",
        "ListPublicConnections", "Move", "ListOperations"}},
      {"cic.v1.TrunkConnectionTicketService", {"Create", "Revoke", "Get", "List"}},
      {"cloudrouter.v1.RoutingInstanceService",
       {"Get", "GetByVpcNetworkId", "GetByCicPrivateConnectionId", "List", "Create", "Update",
        "UpsertPrefixes", "RemovePrefixes", "AddPrivateConnection", "RemovePrivateConnection",
        "UpdateNetworks", "Delete", "Move", "ListOperations", "MovePrefix", "UpdatePrefixMask"}},
      {"cloudrouter.v1.ZonalShiftService",
       {"DisableRoutingInstances", "EnableRoutingInstances", "ListDisabledRoutingInstances"}},
      {"cloudrouter.v2.PeeringService",
       {"Get", "List", "Create", "Update", "Delete", "Move", "ListOperations"}},
      {"cloudrouter.v2.RoutingInstanceService",
       {"Get", "List", "ListPeerings", "Create", "Update", "Delete", "Move", "ListOperations"}},
  };
  std::map<std::string, std::pair<int, int>> per_package;  // services, RPCs
  for (const auto& [name, methods] : want) {
    const pb::ServiceDescriptor* s = schema::Pool()->FindServiceByName("tarvon.rozuz." + name);
    ASSERT_NE(s, nullptr) << name;
    std::vector<std::string> have;
    for (int i = 0; i < s->method_count(); ++i) {
      have.push_back(s->method(i)->name());
      EXPECT_FALSE(s->method(i)->client_streaming() || s->method(i)->server_streaming());
    }
    EXPECT_EQ(have, methods) << name;
    auto& [services, rpcs] = per_package[s->file()->package()];
    ++services;
    rpcs += s->method_count();
  }
  EXPECT_EQ(per_package["tarvon.rozuz.cic.v1"], std::make_pair(6, 31));
  EXPECT_EQ(per_package["tarvon.rozuz.cloudrouter.v1"], std::make_pair(2, 19));
  EXPECT_EQ(per_package["tarvon.rozuz.cloudrouter.v2"], std::make_pair(2, 15));
}

// Every operation-returning method resolves both types; the shared and the
// empty ones are spelled out.
TEST(InterconnectSchema, OperationTypes) {
  const std::string op = "tarvon.rozuz.operation.Operation";
  std::map<std::string, std::string> have;  // method -> "metadata -> response"
  for (const char* name :
       {"cic.v1.PartnerService", "cic.v1.PointOfPresenceService", "cic.v1.PrivateConnectionService",
        "cic.v1.PublicConnectionService", "cic.v1.TrunkConnectionService",
        "cic.v1.TrunkConnectionTicketService", "cloudrouter.v1.RoutingInstanceService",
        "cloudrouter.v1.ZonalShiftService", "cloudrouter.v2.PeeringService",
        "cloudrouter.v2.RoutingInstanceService"}) {
    const pb::ServiceDescriptor* s =
        schema::Pool()->FindServiceByName(std::string("tarvon.rozuz.") + name);
    ASSERT_NE(s, nullptr) << name;
    for (int i = 0; i < s->method_count(); ++i) {
      const pb::MethodDescriptor* m = s->method(i);
      schema::OperationTypes t;
      bool has = schema::GetOperationTypes(m, &t);
      EXPECT_EQ(has, m->output_type()->full_name() == op) << m->full_name();
      if (!has) continue;
      ASSERT_NE(t.metadata, nullptr) << m->full_name() << " " << t.metadata_name;
      ASSERT_NE(t.response, nullptr) << m->full_name() << " " << t.response_name;
      have[std::string(name) + "." + m->name()] =
          t.metadata->name() + " -> " + t.response->full_name();
    }
  }
  EXPECT_EQ(have.size(), 33u);
  const std::string ri = "tarvon.rozuz.cloudrouter.v1.RoutingInstance";
  const std::string empty = "google.protobuf.Empty";
  const std::map<std::string, std::string> spot = {
      {"cic.v1.PrivateConnectionService.UpsertStaticRoute",
       "UpsertStaticRouteMetadata -> " + empty},
      {"cic.v1.PrivateConnectionService.Move",
       "MovePrivateConnectionMetadata -> tarvon.rozuz.cic.v1.PrivateConnection"},
      {"cic.v1.TrunkConnectionTicketService.Revoke",
       "RevokeTrunkConnectionTicketMetadata -> tarvon.rozuz.cic.v1.TrunkConnectionTicket"},
      {"cloudrouter.v1.RoutingInstanceService.MovePrefix",
       "UpdateRoutingInstanceMetadata -> " + ri},
      {"cloudrouter.v1.RoutingInstanceService.UpdateNetworks",
       "UpdateRoutingInstanceMetadata -> " + ri},
      {"cloudrouter.v1.ZonalShiftService.EnableRoutingInstances",
       "RoutingInstanceZonalShiftMetadata -> " + empty},
      {"cloudrouter.v2.PeeringService.Create",
       "CreatePeeringMetadata -> tarvon.rozuz.cloudrouter.v2.Peering"},
      {"cloudrouter.v2.PeeringService.Delete", "DeletePeeringMetadata -> " + empty},
  };
  for (const auto& [method, types] : spot) EXPECT_EQ(have[method], types) << method;
}

// The endpoint of each package, and the lint marks and deprecations the schema carries.
TEST(InterconnectSchema, Options) {
  for (const auto& [file, endpoint] : std::map<std::string, std::string>{
           {"cic/v1/package_options.proto", "cic"},
           {"cloudrouter/v1/package_options.proto", "cloudrouter"}}) {
    const pb::FileDescriptor* f = File(file);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(schema::ApiEndpointOf(f), endpoint) << file;
    EXPECT_TRUE(
        f->options().GetExtension(tarvon::rozuz::api::tools::file).lint_skip().java_package());
  }
  const pb::ServiceDescriptor* ri =
      schema::Pool()->FindServiceByName("tarvon.rozuz.cloudrouter.v1.RoutingInstanceService");
  ASSERT_NE(ri, nullptr);
  for (int i = 0; i < ri->method_count(); ++i) {
    const pb::MethodDescriptor* m = ri->method(i);
    EXPECT_EQ(m->options().deprecated(),
              m->name() == "AddPrivateConnection" || m->name() == "RemovePrivateConnection")
        << m->name();
    EXPECT_EQ(m->options().HasExtension(tarvon::rozuz::api::tools::method),
              m->name() == "UpdateNetworks")
        << m->name();
  }
  EXPECT_TRUE(ri->FindMethodByName("UpdateNetworks")
                  ->options()
                  .GetExtension(tarvon::rozuz::api::tools::method)
                  .lint_skip()
                  .http_verb());
  // The second version names no endpoint of its own.
  const pb::ServiceDescriptor* v2 =
      schema::Pool()->FindServiceByName("tarvon.rozuz.cloudrouter.v2.RoutingInstanceService");
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(schema::ApiEndpointOf(v2->file()), "");
}

// Enum values whose numbers are not consecutive.
TEST(InterconnectSchema, EnumGaps) {
  const pb::EnumDescriptor* bandwidth =
      schema::Pool()->FindEnumTypeByName("tarvon.rozuz.cic.v1.Partner.Bandwidth");
  ASSERT_NE(bandwidth, nullptr);
  EXPECT_EQ(bandwidth->FindValueByNumber(99)->name(), "BANDWIDTH_UNLIMITED");
  EXPECT_EQ(bandwidth->FindValueByNumber(3), nullptr);
  const pb::EnumDescriptor* peer =
      schema::Pool()->FindEnumTypeByName("tarvon.rozuz.cloudrouter.v2.PeerType");
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(peer->FindValueByNumber(1), nullptr);
  ASSERT_EQ(peer->reserved_range_count(), 1);
  EXPECT_EQ(peer->reserved_range(0)->start, 1);
  EXPECT_EQ(peer->reserved_range(0)->end, 1);
  const pb::EnumDescriptor* services =
      schema::Pool()->FindEnumTypeByName("tarvon.rozuz.cic.v1.PublicConnection.RozuzServiceType");
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->FindValueByNumber(10)->name(), "ROZUZ_SERVICES_ALL_API_ENDPOINT");
  EXPECT_EQ(services->value_count(), 14);
  for (int i = 0; i < services->value_count(); ++i) {
    EXPECT_EQ(services->value(i)->options().deprecated(), services->value(i)->number() == 1)
        << services->value(i)->name();
  }
}

}  // namespace
}  // namespace tq
