// The DNS services. Rows written by tq_services_rowgen from the schema.
#pragma once

#include <string_view>

#include "google/protobuf/empty.pb.h"
#include "sdk/services/client.h"
#include "sdk/services/resolver.h"
#include "sdk/services/rpc.h"
#include "tarvon/rozuz/access/access.pb.h"
#include "tarvon/rozuz/dns/v1/dns_endpoint.pb.h"
#include "tarvon/rozuz/dns/v1/dns_endpoint_service.pb.h"
#include "tarvon/rozuz/dns/v1/dns_firewall.pb.h"
#include "tarvon/rozuz/dns/v1/dns_firewall_service.pb.h"
#include "tarvon/rozuz/dns/v1/dns_zone.pb.h"
#include "tarvon/rozuz/dns/v1/dns_zone_service.pb.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::sdk::services::dns {

struct DnsZoneService {
  static constexpr std::string_view kName = "tarvon.rozuz.dns.v1.DnsZoneService";
  using Get =
      Unary<"Get", tarvon::rozuz::dns::v1::GetDnsZoneRequest, tarvon::rozuz::dns::v1::DnsZone>;
  using List = Paged<"List", tarvon::rozuz::dns::v1::ListDnsZonesRequest,
                     tarvon::rozuz::dns::v1::ListDnsZonesResponse, tarvon::rozuz::dns::v1::DnsZone>;
  using Create = Op<"Create", tarvon::rozuz::dns::v1::CreateDnsZoneRequest,
                    tarvon::rozuz::dns::v1::CreateDnsZoneMetadata, tarvon::rozuz::dns::v1::DnsZone,
                    "dns_zone_id">;
  using Update = Op<"Update", tarvon::rozuz::dns::v1::UpdateDnsZoneRequest,
                    tarvon::rozuz::dns::v1::UpdateDnsZoneMetadata, tarvon::rozuz::dns::v1::DnsZone,
                    "dns_zone_id">;
  using Move = Op<"Move", tarvon::rozuz::dns::v1::MoveDnsZoneRequest,
                  tarvon::rozuz::dns::v1::MoveDnsZoneMetadata, tarvon::rozuz::dns::v1::DnsZone,
                  "dns_zone_id">;
  using Delete =
      Op<"Delete", tarvon::rozuz::dns::v1::DeleteDnsZoneRequest,
         tarvon::rozuz::dns::v1::DeleteDnsZoneMetadata, google::protobuf::Empty, "dns_zone_id">;
  using GetRecordSet = Unary<"GetRecordSet", tarvon::rozuz::dns::v1::GetDnsZoneRecordSetRequest,
                             tarvon::rozuz::dns::v1::RecordSet>;
  using ListRecordSets =
      Paged<"ListRecordSets", tarvon::rozuz::dns::v1::ListDnsZoneRecordSetsRequest,
            tarvon::rozuz::dns::v1::ListDnsZoneRecordSetsResponse,
            tarvon::rozuz::dns::v1::RecordSet>;
  using UpdateRecordSets =
      Op<"UpdateRecordSets", tarvon::rozuz::dns::v1::UpdateRecordSetsRequest,
         tarvon::rozuz::dns::v1::UpdateRecordSetsMetadata, tarvon::rozuz::dns::v1::RecordSetDiff>;
  using UpsertRecordSets =
      Op<"UpsertRecordSets", tarvon::rozuz::dns::v1::UpsertRecordSetsRequest,
         tarvon::rozuz::dns::v1::UpsertRecordSetsMetadata, tarvon::rozuz::dns::v1::RecordSetDiff>;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::dns::v1::ListDnsZoneOperationsRequest,
            tarvon::rozuz::dns::v1::ListDnsZoneOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings =
      Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
         tarvon::rozuz::access::SetAccessBindingsMetadata, google::protobuf::Empty>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata, google::protobuf::Empty>;
  using UpdatePrivateNetworks =
      Op<"UpdatePrivateNetworks", tarvon::rozuz::dns::v1::UpdateDnsZonePrivateNetworksRequest,
         tarvon::rozuz::dns::v1::UpdateDnsZonePrivateNetworksMetadata,
         tarvon::rozuz::dns::v1::DnsZone, "dns_zone_id">;
  using Rpcs = RpcList<Get, List, Create, Update, Move, Delete, GetRecordSet, ListRecordSets,
                       UpdateRecordSets, UpsertRecordSets, ListOperations, ListAccessBindings,
                       SetAccessBindings, UpdateAccessBindings, UpdatePrivateNetworks>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"DnsZone", "folder_id", Scope::kFolder};
};
using DnsZoneClient = Client<DnsZoneService>;
using DnsZoneResolver = NameResolver<DnsZoneService>;

struct DnsFirewallService {
  static constexpr std::string_view kName = "tarvon.rozuz.dns.v1.DnsFirewallService";
  using Get = Unary<"Get", tarvon::rozuz::dns::v1::GetDnsFirewallRequest,
                    tarvon::rozuz::dns::v1::DnsFirewall>;
  using List =
      Paged<"List", tarvon::rozuz::dns::v1::ListDnsFirewallsRequest,
            tarvon::rozuz::dns::v1::ListDnsFirewallsResponse, tarvon::rozuz::dns::v1::DnsFirewall>;
  using Create = Op<"Create", tarvon::rozuz::dns::v1::CreateDnsFirewallRequest,
                    tarvon::rozuz::dns::v1::CreateDnsFirewallMetadata,
                    tarvon::rozuz::dns::v1::DnsFirewall, "dns_firewall_id">;
  using Update = Op<"Update", tarvon::rozuz::dns::v1::UpdateDnsFirewallRequest,
                    tarvon::rozuz::dns::v1::UpdateDnsFirewallMetadata,
                    tarvon::rozuz::dns::v1::DnsFirewall, "dns_firewall_id">;
  using Move = Op<"Move", tarvon::rozuz::dns::v1::MoveDnsFirewallRequest,
                  tarvon::rozuz::dns::v1::MoveDnsFirewallMetadata,
                  tarvon::rozuz::dns::v1::DnsFirewall, "dns_firewall_id">;
  using Delete = Op<"Delete", tarvon::rozuz::dns::v1::DeleteDnsFirewallRequest,
                    tarvon::rozuz::dns::v1::DeleteDnsFirewallMetadata, google::protobuf::Empty,
                    "dns_firewall_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::dns::v1::ListDnsFirewallOperationsRequest,
            tarvon::rozuz::dns::v1::ListDnsFirewallOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings =
      Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
         tarvon::rozuz::access::SetAccessBindingsMetadata, google::protobuf::Empty>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata, google::protobuf::Empty>;
  using Rpcs = RpcList<Get, List, Create, Update, Move, Delete, ListOperations, ListAccessBindings,
                       SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"DnsFirewall", "folder_id", Scope::kFolder};
};
using DnsFirewallClient = Client<DnsFirewallService>;
using DnsFirewallResolver = NameResolver<DnsFirewallService>;

struct DnsInboundEndpointService {
  static constexpr std::string_view kName = "tarvon.rozuz.dns.v1.DnsInboundEndpointService";
  using Get = Unary<"Get", tarvon::rozuz::dns::v1::GetDnsInboundEndpointRequest,
                    tarvon::rozuz::dns::v1::DnsInboundEndpoint>;
  using List = Paged<"List", tarvon::rozuz::dns::v1::ListDnsInboundEndpointsRequest,
                     tarvon::rozuz::dns::v1::ListDnsInboundEndpointsResponse,
                     tarvon::rozuz::dns::v1::DnsInboundEndpoint>;
  using Create = Op<"Create", tarvon::rozuz::dns::v1::CreateDnsInboundEndpointRequest,
                    tarvon::rozuz::dns::v1::CreateDnsInboundEndpointMetadata,
                    tarvon::rozuz::dns::v1::DnsInboundEndpoint, "dns_inbound_endpoint_id">;
  using Update = Op<"Update", tarvon::rozuz::dns::v1::UpdateDnsInboundEndpointRequest,
                    tarvon::rozuz::dns::v1::UpdateDnsInboundEndpointMetadata,
                    tarvon::rozuz::dns::v1::DnsInboundEndpoint, "dns_inbound_endpoint_id">;
  using Delete = Op<"Delete", tarvon::rozuz::dns::v1::DeleteDnsInboundEndpointRequest,
                    tarvon::rozuz::dns::v1::DeleteDnsInboundEndpointMetadata,
                    google::protobuf::Empty, "dns_inbound_endpoint_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::dns::v1::ListDnsInboundEndpointOperationsRequest,
            tarvon::rozuz::dns::v1::ListDnsInboundEndpointOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings =
      Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
         tarvon::rozuz::access::SetAccessBindingsMetadata, google::protobuf::Empty>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata, google::protobuf::Empty>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListOperations, ListAccessBindings,
                       SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"DnsInboundEndpoint", "folder_id", Scope::kFolder};
};
using DnsInboundEndpointClient = Client<DnsInboundEndpointService>;
using DnsInboundEndpointResolver = NameResolver<DnsInboundEndpointService>;

using Services = std::tuple<DnsZoneService, DnsFirewallService, DnsInboundEndpointService>;

}  // namespace tq::sdk::services::dns
