// The VPC, private-endpoint and DNS packages: files, services in order, the
// operation types of every operation-returning method, enums, oneofs and the
// wire numbers across reserved gaps.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "schema/options.h"
#include "schema/pool.h"
#include "tarvon/rozuz/api/tools/options.pb.h"

namespace tq {
namespace {

namespace pb = google::protobuf;

constexpr char kVpc[] = "tarvon.rozuz.vpc.v1.";
constexpr char kLink[] = "tarvon.rozuz.vpc.v1.privatelink.";
constexpr char kDns[] = "tarvon.rozuz.dns.v1.";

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

const pb::Descriptor* Msg(const std::string& name) {
  const pb::Descriptor* d = schema::Pool()->FindMessageTypeByName(name);
  EXPECT_NE(d, nullptr) << name;
  return d;
}

// Enums, messages (map entries included) and services of each file.
TEST(NetworkSchema, Files) {
  struct Case {
    std::string file;
    int enums, messages, services;
  } cases[] = {
      {"vpc/v1/address.proto", 2, 6, 0},
      {"vpc/v1/address_service.proto", 0, 21, 1},
      {"vpc/v1/gateway.proto", 0, 3, 0},
      {"vpc/v1/gateway_service.proto", 0, 16, 1},
      {"vpc/v1/network.proto", 0, 2, 0},
      {"vpc/v1/network_service.proto", 0, 21, 1},
      {"vpc/v1/package_options.proto", 0, 0, 0},
      {"vpc/v1/route_table.proto", 0, 4, 0},
      {"vpc/v1/route_table_service.proto", 0, 15, 1},
      {"vpc/v1/security_group.proto", 2, 6, 0},
      {"vpc/v1/security_group_service.proto", 0, 21, 1},
      {"vpc/v1/subnet.proto", 1, 3, 0},
      {"vpc/v1/subnet_service.proto", 0, 24, 1},
      {"vpc/v1/privatelink/private_endpoint.proto", 1, 7, 0},
      {"vpc/v1/privatelink/private_endpoint_service.proto", 0, 17, 1},
      {"dns/v1/dns_endpoint.proto", 1, 2, 0},
      {"dns/v1/dns_endpoint_service.proto", 0, 13, 1},
      {"dns/v1/dns_firewall.proto", 1, 3, 0},
      {"dns/v1/dns_firewall_service.proto", 0, 15, 1},
      {"dns/v1/dns_zone.proto", 0, 5, 0},
      {"dns/v1/dns_zone_service.proto", 0, 25, 1},
      {"dns/v1/package_options.proto", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const pb::FileDescriptor* f = schema::Pool()->FindFileByName("tarvon/rozuz/" + c.file);
    ASSERT_NE(f, nullptr) << c.file;
    int enums = f->enum_type_count(), messages = 0;
    for (int i = 0; i < f->message_type_count(); ++i) {
      messages += CountMessages(f->message_type(i));
      enums += CountEnums(f->message_type(i));
    }
    EXPECT_EQ(enums, c.enums) << c.file;
    EXPECT_EQ(messages, c.messages) << c.file;
    EXPECT_EQ(f->service_count(), c.services) << c.file;
  }
  const pb::FileDescriptor* vpc =
      schema::Pool()->FindFileByName("tarvon/rozuz/vpc/v1/package_options.proto");
  const pb::FileDescriptor* dns =
      schema::Pool()->FindFileByName("tarvon/rozuz/dns/v1/package_options.proto");
  ASSERT_NE(vpc, nullptr);
  ASSERT_NE(dns, nullptr);
  EXPECT_EQ(schema::ApiEndpointOf(vpc), "vpc");
  EXPECT_EQ(schema::ApiEndpointOf(dns), "dns");
  EXPECT_TRUE(
      vpc->options().GetExtension(tarvon::rozuz::api::tools::file).lint_skip().java_package());
}

// Message order of the zone service file: the record-set messages sit at 13 to 20.
TEST(NetworkSchema, DnsZoneServiceMessageOrder) {
  const pb::FileDescriptor* f =
      schema::Pool()->FindFileByName("tarvon/rozuz/dns/v1/dns_zone_service.proto");
  ASSERT_NE(f, nullptr);
  const std::vector<std::string> want = {"UpdateDnsZonePrivateNetworksRequest",
                                         "UpdateDnsZonePrivateNetworksMetadata",
                                         "GetDnsZoneRequest",
                                         "ListDnsZonesRequest",
                                         "ListDnsZonesResponse",
                                         "CreateDnsZoneRequest",
                                         "CreateDnsZoneMetadata",
                                         "UpdateDnsZoneRequest",
                                         "UpdateDnsZoneMetadata",
                                         "MoveDnsZoneRequest",
                                         "MoveDnsZoneMetadata",
                                         "DeleteDnsZoneRequest",
                                         "DeleteDnsZoneMetadata",
                                         "GetDnsZoneRecordSetRequest",
                                         "ListDnsZoneRecordSetsRequest",
                                         "ListDnsZoneRecordSetsResponse",
                                         "UpdateRecordSetsRequest",
                                         "UpdateRecordSetsMetadata",
                                         "UpsertRecordSetsRequest",
                                         "UpsertRecordSetsMetadata",
                                         "RecordSetDiff",
                                         "ListDnsZoneOperationsRequest",
                                         "ListDnsZoneOperationsResponse"};
  std::vector<std::string> have;
  for (int i = 0; i < f->message_type_count(); ++i) have.push_back(f->message_type(i)->name());
  EXPECT_EQ(have, want);
  const pb::FileDescriptor* zone =
      schema::Pool()->FindFileByName("tarvon/rozuz/dns/v1/dns_zone.proto");
  ASSERT_NE(zone, nullptr);
  ASSERT_EQ(zone->message_type_count(), 4);
  EXPECT_EQ(zone->message_type(1)->name(), "RecordSet");
}

// Every service of the packages with its RPCs in order.
TEST(NetworkSchema, ServicesAndRpcs) {
  const std::map<std::string, std::vector<std::string>> want = {
      {std::string(kVpc) + "SubnetService",
       {"Get", "List", "Create", "Update", "AddCidrBlocks", "RemoveCidrBlocks", "Relocate",
        "Delete", "ListOperations", "Move", "ListUsedAddresses"}},
      {std::string(kVpc) + "NetworkService",
       {"Get", "List", "Create", "Update", "Delete", "ListSubnets", "ListSecurityGroups",
        "ListRouteTables", "ListOperations", "Move"}},
      {std::string(kVpc) + "AddressService",
       {"Get", "GetByValue", "List", "ListBySubnet", "Create", "Update", "Delete", "ListOperations",
        "Move"}},
      {std::string(kVpc) + "GatewayService",
       {"Get", "List", "Create", "Update", "Delete", "ListOperations", "Move"}},
      {std::string(kVpc) + "RouteTableService",
       {"Get", "List", "Create", "Update", "Delete", "ListOperations", "Move"}},
      {std::string(kVpc) + "SecurityGroupService",
       {"Get", "List", "Create", "Update", "UpdateRules", "UpdateRule", "Delete", "Move",
        "ListOperations"}},
      {std::string(kLink) + "PrivateEndpointService",
       {"ListTarvonRozuzServices", "Get", "List", "Create", "Update", "Delete", "ListOperations"}},
      {std::string(kDns) + "DnsInboundEndpointService",
       {"Get", "List", "Create", "Update", "Delete", "ListOperations", "ListAccessBindings",
        "SetAccessBindings", "UpdateAccessBindings"}},
      {std::string(kDns) + "DnsFirewallService",
       {"Get", "List", "Create", "Update", "Move", "Delete", "ListOperations", "ListAccessBindings",
        "SetAccessBindings", "UpdateAccessBindings"}},
      {std::string(kDns) + "DnsZoneService",
       {"Get", "List", "Create", "Update", "Move", "Delete", "GetRecordSet", "ListRecordSets",
        "UpdateRecordSets", "UpsertRecordSets", "ListOperations", "ListAccessBindings",
        "SetAccessBindings", "UpdateAccessBindings", "UpdatePrivateNetworks"}},
  };
  int services = 0, rpcs = 0;
  for (const auto& [name, methods] : want) {
    const pb::ServiceDescriptor* s = schema::Pool()->FindServiceByName(name);
    ASSERT_NE(s, nullptr) << name;
    std::vector<std::string> have;
    for (int i = 0; i < s->method_count(); ++i) have.push_back(s->method(i)->name());
    EXPECT_EQ(have, methods) << name;
    ++services;
    rpcs += s->method_count();
  }
  EXPECT_EQ(services, 10);
  EXPECT_EQ(rpcs, 94);
}

// Every operation-returning method resolves both types; the ones that name
// another method's metadata or an unusual result are spelled out.
TEST(NetworkSchema, OperationTypes) {
  const std::string op = "tarvon.rozuz.operation.Operation";
  for (const char* name :
       {"vpc.v1.SubnetService", "vpc.v1.NetworkService", "vpc.v1.AddressService",
        "vpc.v1.GatewayService", "vpc.v1.RouteTableService", "vpc.v1.SecurityGroupService",
        "vpc.v1.privatelink.PrivateEndpointService", "dns.v1.DnsInboundEndpointService",
        "dns.v1.DnsFirewallService", "dns.v1.DnsZoneService"}) {
    const pb::ServiceDescriptor* s =
        schema::Pool()->FindServiceByName(std::string("tarvon.rozuz.") + name);
    ASSERT_NE(s, nullptr) << name;
    for (int i = 0; i < s->method_count(); ++i) {
      const pb::MethodDescriptor* m = s->method(i);
      schema::OperationTypes t;
      bool has = schema::GetOperationTypes(m, &t);
      EXPECT_EQ(has, m->output_type()->full_name() == op) << m->full_name();
      if (!has) continue;
      EXPECT_NE(t.metadata, nullptr) << m->full_name() << " " << t.metadata_name;
      EXPECT_NE(t.response, nullptr) << m->full_name() << " " << t.response_name;
    }
  }
  struct Case {
    std::string method, metadata, response;
  } cases[] = {
      {"vpc.v1.SubnetService.AddCidrBlocks", "vpc.v1.UpdateSubnetMetadata", "vpc.v1.Subnet"},
      {"vpc.v1.SubnetService.RemoveCidrBlocks", "vpc.v1.UpdateSubnetMetadata", "vpc.v1.Subnet"},
      {"vpc.v1.SecurityGroupService.UpdateRules", "vpc.v1.UpdateSecurityGroupMetadata",
       "vpc.v1.SecurityGroup"},
      {"vpc.v1.SecurityGroupService.UpdateRule", "vpc.v1.UpdateSecurityGroupRuleMetadata",
       "vpc.v1.SecurityGroupRule"},
      {"dns.v1.DnsZoneService.Create", "dns.v1.CreateDnsZoneMetadata", "dns.v1.DnsZone"},
      {"dns.v1.DnsZoneService.Update", "dns.v1.UpdateDnsZoneMetadata", "dns.v1.DnsZone"},
      {"dns.v1.DnsZoneService.Move", "dns.v1.MoveDnsZoneMetadata", "dns.v1.DnsZone"},
      {"dns.v1.DnsZoneService.Delete", "dns.v1.DeleteDnsZoneMetadata", "google.protobuf.Empty"},
      {"dns.v1.DnsZoneService.UpdatePrivateNetworks", "dns.v1.UpdateDnsZonePrivateNetworksMetadata",
       "dns.v1.DnsZone"},
      {"dns.v1.DnsZoneService.UpdateRecordSets", "dns.v1.UpdateRecordSetsMetadata",
       "dns.v1.RecordSetDiff"},
      {"dns.v1.DnsZoneService.UpsertRecordSets", "dns.v1.UpsertRecordSetsMetadata",
       "dns.v1.RecordSetDiff"},
      {"dns.v1.DnsZoneService.SetAccessBindings", "access.SetAccessBindingsMetadata",
       "google.protobuf.Empty"},
  };
  auto full = [](const std::string& n) {
    return n.rfind("google.", 0) == 0 ? n : "tarvon.rozuz." + n;
  };
  for (const Case& c : cases) {
    const pb::MethodDescriptor* m = schema::Pool()->FindMethodByName(full(c.method));
    ASSERT_NE(m, nullptr) << c.method;
    schema::OperationTypes t;
    ASSERT_TRUE(schema::GetOperationTypes(m, &t)) << c.method;
    ASSERT_NE(t.metadata, nullptr) << c.method;
    ASSERT_NE(t.response, nullptr) << c.method;
    EXPECT_EQ(t.metadata->full_name(), full(c.metadata)) << c.method;
    EXPECT_EQ(t.response->full_name(), full(c.response)) << c.method;
  }
  // The zone metadata carry the zone id; the record-set metadata carry nothing.
  for (const char* n : {"CreateDnsZoneMetadata", "UpdateDnsZoneMetadata", "MoveDnsZoneMetadata",
                        "DeleteDnsZoneMetadata", "UpdateDnsZonePrivateNetworksMetadata"}) {
    const pb::Descriptor* d = Msg(std::string(kDns) + n);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->field_count(), 1) << n;
    EXPECT_EQ(d->field(0)->name(), "dns_zone_id");
    EXPECT_EQ(d->field(0)->number(), 1);
  }
  for (const char* n : {"UpdateRecordSetsMetadata", "UpsertRecordSetsMetadata"}) {
    const pb::Descriptor* d = Msg(std::string(kDns) + n);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->field_count(), 0) << n;
  }
}

TEST(NetworkSchema, LintSkips) {
  namespace tools = tarvon::rozuz::api::tools;
  auto http_verb = [](const std::string& method) {
    const pb::MethodDescriptor* m = schema::Pool()->FindMethodByName(std::string(kDns) + method);
    EXPECT_NE(m, nullptr) << method;
    return m != nullptr && m->options().GetExtension(tools::method).lint_skip().http_verb();
  };
  EXPECT_TRUE(http_verb("DnsZoneService.UpdateAccessBindings"));
  EXPECT_TRUE(http_verb("DnsZoneService.UpdateRecordSets"));
  EXPECT_FALSE(http_verb("DnsZoneService.UpsertRecordSets"));
  EXPECT_TRUE(http_verb("DnsFirewallService.UpdateAccessBindings"));
  EXPECT_TRUE(http_verb("DnsInboundEndpointService.UpdateAccessBindings"));
  EXPECT_FALSE(http_verb("DnsInboundEndpointService.SetAccessBindings"));
}

TEST(NetworkSchema, EnumNames) {
  struct Case {
    std::string enum_name;
    int number;
    std::string want;
  } cases[] = {
      {std::string(kVpc) + "IpVersion", 2, "IPV6"},
      {std::string(kVpc) + "IpVersion", 7, "7"},
      {std::string(kVpc) + "Address.IpVersion", 1, "IPV4"},
      {std::string(kVpc) + "Address.Type", 2, "EXTERNAL"},
      {std::string(kVpc) + "SecurityGroup.Status", 4, "DELETING"},
      {std::string(kVpc) + "SecurityGroupRule.Direction", 2, "EGRESS"},
      {std::string(kLink) + "PrivateEndpoint.Status", 2, "AVAILABLE"},
      {std::string(kDns) + "DnsInboundEndpoint.Status", 3, "DELETING"},
      {std::string(kDns) + "DnsFirewall.ResourceConfig.ResourceType", 3, "ROZUZ"},
  };
  for (const Case& c : cases) {
    const pb::EnumDescriptor* e = schema::Pool()->FindEnumTypeByName(c.enum_name);
    ASSERT_NE(e, nullptr) << c.enum_name;
    EXPECT_EQ(schema::EnumName(e, c.number), c.want) << c.enum_name;
  }
  // The top-level IpVersion and the address's are two types.
  EXPECT_NE(schema::Pool()->FindEnumTypeByName(std::string(kVpc) + "IpVersion"),
            schema::Pool()->FindEnumTypeByName(std::string(kVpc) + "Address.IpVersion"));
}

// Field numbers across reserved gaps and the members of every oneof.
TEST(NetworkSchema, NumbersAndOneofs) {
  struct Number {
    std::string message, field;
    int number;
  } numbers[] = {
      {"vpc.v1.Subnet", "v4_cidr_blocks", 10},
      {"vpc.v1.Subnet", "dhcp_options", 13},
      {"vpc.v1.CreateSubnetRequest", "route_table_id", 9},
      {"vpc.v1.CreateSubnetRequest", "dhcp_options", 10},
      {"vpc.v1.UpdateSubnetRequest", "v4_cidr_blocks", 8},
      {"vpc.v1.Address", "reserved", 15},
      {"vpc.v1.CreateAddressRequest", "deletion_protection", 10},
      {"vpc.v1.GetAddressByValueRequest", "subnet_id", 5},
      {"vpc.v1.StaticRoute", "gateway_id", 4},
      {"vpc.v1.privatelink.PrivateEndpoint", "service_name", 13},
      {"vpc.v1.privatelink.CreatePrivateEndpointRequest", "service_name", 10},
      {"dns.v1.RecordSetDiff", "additions", 1},
      {"dns.v1.UpdateRecordSetsRequest", "additions", 3},
  };
  for (const Number& n : numbers) {
    const pb::Descriptor* d = Msg("tarvon.rozuz." + n.message);
    ASSERT_NE(d, nullptr);
    const pb::FieldDescriptor* f = d->FindFieldByName(n.field);
    ASSERT_NE(f, nullptr) << n.message << "." << n.field;
    EXPECT_EQ(f->number(), n.number) << n.message << "." << n.field;
  }
  struct Reserved {
    std::string message;
    std::vector<int> numbers;
  } reserved[] = {
      {"vpc.v1.Subnet", {9}},
      {"vpc.v1.CreateSubnetRequest", {8}},
      {"vpc.v1.Address", {9, 10, 11, 12, 13, 14}},
      {"vpc.v1.GetAddressByValueRequest", {3, 4}},
      {"vpc.v1.CreateAddressRequest", {7, 8, 9}},
      {"vpc.v1.privatelink.CreatePrivateEndpointRequest", {7}},
      {"vpc.v1.privatelink.UpdatePrivateEndpointRequest", {7}},
      {"vpc.v1.privatelink.ListPrivateEndpointsRequest", {2}},
      {"dns.v1.CreateDnsInboundEndpointRequest", {1}},
  };
  for (const Reserved& r : reserved) {
    const pb::Descriptor* d = Msg("tarvon.rozuz." + r.message);
    ASSERT_NE(d, nullptr);
    for (int n : r.numbers) EXPECT_TRUE(d->IsReservedNumber(n)) << r.message << " " << n;
    EXPECT_FALSE(d->IsReservedNumber(r.numbers.back() + 1)) << r.message;
  }
  struct Oneof {
    std::string message, oneof;
    std::vector<std::string> members;
  } oneofs[] = {
      {"vpc.v1.Address", "address", {"external_ipv4_address", "internal_ipv4_address"}},
      {"vpc.v1.InternalIpv4Address", "scope", {"subnet_id"}},
      {"vpc.v1.GetAddressByValueRequest",
       "address",
       {"external_ipv4_address", "internal_ipv4_address"}},
      {"vpc.v1.GetAddressByValueRequest", "scope", {"subnet_id"}},
      {"vpc.v1.CreateAddressRequest",
       "address_spec",
       {"external_ipv4_address_spec", "internal_ipv4_address_spec"}},
      {"vpc.v1.InternalIpv4AddressSpec", "scope", {"subnet_id"}},
      {"vpc.v1.Gateway", "gateway", {"shared_egress_gateway"}},
      {"vpc.v1.CreateGatewayRequest", "gateway", {"shared_egress_gateway_spec"}},
      {"vpc.v1.UpdateGatewayRequest", "gateway", {"shared_egress_gateway_spec"}},
      {"vpc.v1.StaticRoute", "destination", {"destination_prefix"}},
      {"vpc.v1.StaticRoute", "next_hop", {"next_hop_address", "gateway_id"}},
      {"vpc.v1.SecurityGroupRule",
       "target",
       {"cidr_blocks", "security_group_id", "predefined_target"}},
      {"vpc.v1.SecurityGroupRuleSpec", "protocol", {"protocol_name", "protocol_number"}},
      {"vpc.v1.SecurityGroupRuleSpec",
       "target",
       {"cidr_blocks", "security_group_id", "predefined_target"}},
      {"vpc.v1.privatelink.PrivateEndpoint", "service", {"object_storage", "service_name"}},
      {"vpc.v1.privatelink.CreatePrivateEndpointRequest",
       "service",
       {"object_storage", "service_name"}},
      {"vpc.v1.privatelink.AddressSpec", "address", {"address_id", "internal_ipv4_address_spec"}},
      {"vpc.v1.privatelink.ListPrivateEndpointsRequest", "container", {"folder_id"}},
  };
  for (const Oneof& o : oneofs) {
    const pb::Descriptor* d = Msg("tarvon.rozuz." + o.message);
    ASSERT_NE(d, nullptr);
    const pb::OneofDescriptor* od = d->FindOneofByName(o.oneof);
    ASSERT_NE(od, nullptr) << o.message << "." << o.oneof;
    std::vector<std::string> have;
    for (int i = 0; i < od->field_count(); ++i) have.push_back(od->field(i)->name());
    EXPECT_EQ(have, o.members) << o.message << "." << o.oneof;
  }
  // The rule's protocol name and number are plain fields, outside any oneof.
  const pb::Descriptor* rule = Msg(std::string(kVpc) + "SecurityGroupRule");
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->FindFieldByName("protocol_name")->containing_oneof(), nullptr);
  // Declaration order of the private endpoint: 13 stands ahead of 12.
  const pb::Descriptor* pe = Msg(std::string(kLink) + "PrivateEndpoint");
  ASSERT_NE(pe, nullptr);
  ASSERT_EQ(pe->field_count(), 13);
  EXPECT_EQ(pe->field(11)->name(), "service_name");
  EXPECT_EQ(pe->field(12)->name(), "dns_records");
  EXPECT_EQ(pe->FindNestedTypeByName("ObjectStorage")->field_count(), 0);
}

}  // namespace
}  // namespace tq
