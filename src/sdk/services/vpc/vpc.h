// The VPC services and private endpoints. Rows written by tq_services_rowgen from the schema.
#pragma once

#include <string_view>

#include "google/protobuf/empty.pb.h"
#include "sdk/services/client.h"
#include "sdk/services/resolver.h"
#include "sdk/services/rpc.h"
#include "tarvon/rozuz/operation/operation.pb.h"
#include "tarvon/rozuz/vpc/v1/address.pb.h"
#include "tarvon/rozuz/vpc/v1/address_service.pb.h"
#include "tarvon/rozuz/vpc/v1/gateway.pb.h"
#include "tarvon/rozuz/vpc/v1/gateway_service.pb.h"
#include "tarvon/rozuz/vpc/v1/network.pb.h"
#include "tarvon/rozuz/vpc/v1/network_service.pb.h"
#include "tarvon/rozuz/vpc/v1/privatelink/private_endpoint.pb.h"
#include "tarvon/rozuz/vpc/v1/privatelink/private_endpoint_service.pb.h"
#include "tarvon/rozuz/vpc/v1/route_table.pb.h"
#include "tarvon/rozuz/vpc/v1/route_table_service.pb.h"
#include "tarvon/rozuz/vpc/v1/security_group.pb.h"
#include "tarvon/rozuz/vpc/v1/security_group_service.pb.h"
#include "tarvon/rozuz/vpc/v1/subnet.pb.h"
#include "tarvon/rozuz/vpc/v1/subnet_service.pb.h"

namespace tq::sdk::services::vpc {

struct NetworkService {
  static constexpr std::string_view kName = "tarvon.rozuz.vpc.v1.NetworkService";
  using Get =
      Unary<"Get", tarvon::rozuz::vpc::v1::GetNetworkRequest, tarvon::rozuz::vpc::v1::Network>;
  using List = Paged<"List", tarvon::rozuz::vpc::v1::ListNetworksRequest,
                     tarvon::rozuz::vpc::v1::ListNetworksResponse, tarvon::rozuz::vpc::v1::Network>;
  using Create = Op<"Create", tarvon::rozuz::vpc::v1::CreateNetworkRequest,
                    tarvon::rozuz::vpc::v1::CreateNetworkMetadata, tarvon::rozuz::vpc::v1::Network,
                    "network_id">;
  using Update = Op<"Update", tarvon::rozuz::vpc::v1::UpdateNetworkRequest,
                    tarvon::rozuz::vpc::v1::UpdateNetworkMetadata, tarvon::rozuz::vpc::v1::Network,
                    "network_id">;
  using Delete =
      Op<"Delete", tarvon::rozuz::vpc::v1::DeleteNetworkRequest,
         tarvon::rozuz::vpc::v1::DeleteNetworkMetadata, google::protobuf::Empty, "network_id">;
  using ListSubnets =
      Paged<"ListSubnets", tarvon::rozuz::vpc::v1::ListNetworkSubnetsRequest,
            tarvon::rozuz::vpc::v1::ListNetworkSubnetsResponse, tarvon::rozuz::vpc::v1::Subnet>;
  using ListSecurityGroups =
      Paged<"ListSecurityGroups", tarvon::rozuz::vpc::v1::ListNetworkSecurityGroupsRequest,
            tarvon::rozuz::vpc::v1::ListNetworkSecurityGroupsResponse,
            tarvon::rozuz::vpc::v1::SecurityGroup>;
  using ListRouteTables =
      Paged<"ListRouteTables", tarvon::rozuz::vpc::v1::ListNetworkRouteTablesRequest,
            tarvon::rozuz::vpc::v1::ListNetworkRouteTablesResponse,
            tarvon::rozuz::vpc::v1::RouteTable>;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::vpc::v1::ListNetworkOperationsRequest,
            tarvon::rozuz::vpc::v1::ListNetworkOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Move = Op<"Move", tarvon::rozuz::vpc::v1::MoveNetworkRequest,
                  tarvon::rozuz::vpc::v1::MoveNetworkMetadata, tarvon::rozuz::vpc::v1::Network,
                  "network_id">;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListSubnets, ListSecurityGroups,
                       ListRouteTables, ListOperations, Move>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"Network", "folder_id", Scope::kFolder};
};
using NetworkClient = Client<NetworkService>;
using NetworkResolver = NameResolver<NetworkService>;

struct SubnetService {
  static constexpr std::string_view kName = "tarvon.rozuz.vpc.v1.SubnetService";
  using Get =
      Unary<"Get", tarvon::rozuz::vpc::v1::GetSubnetRequest, tarvon::rozuz::vpc::v1::Subnet>;
  using List = Paged<"List", tarvon::rozuz::vpc::v1::ListSubnetsRequest,
                     tarvon::rozuz::vpc::v1::ListSubnetsResponse, tarvon::rozuz::vpc::v1::Subnet>;
  using Create =
      Op<"Create", tarvon::rozuz::vpc::v1::CreateSubnetRequest,
         tarvon::rozuz::vpc::v1::CreateSubnetMetadata, tarvon::rozuz::vpc::v1::Subnet, "subnet_id">;
  using Update =
      Op<"Update", tarvon::rozuz::vpc::v1::UpdateSubnetRequest,
         tarvon::rozuz::vpc::v1::UpdateSubnetMetadata, tarvon::rozuz::vpc::v1::Subnet, "subnet_id">;
  using AddCidrBlocks =
      Op<"AddCidrBlocks", tarvon::rozuz::vpc::v1::AddSubnetCidrBlocksRequest,
         tarvon::rozuz::vpc::v1::UpdateSubnetMetadata, tarvon::rozuz::vpc::v1::Subnet, "subnet_id">;
  using RemoveCidrBlocks =
      Op<"RemoveCidrBlocks", tarvon::rozuz::vpc::v1::RemoveSubnetCidrBlocksRequest,
         tarvon::rozuz::vpc::v1::UpdateSubnetMetadata, tarvon::rozuz::vpc::v1::Subnet, "subnet_id">;
  using Relocate = Op<"Relocate", tarvon::rozuz::vpc::v1::RelocateSubnetRequest,
                      tarvon::rozuz::vpc::v1::RelocateSubnetMetadata,
                      tarvon::rozuz::vpc::v1::Subnet, "subnet_id">;
  using Delete =
      Op<"Delete", tarvon::rozuz::vpc::v1::DeleteSubnetRequest,
         tarvon::rozuz::vpc::v1::DeleteSubnetMetadata, google::protobuf::Empty, "subnet_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::vpc::v1::ListSubnetOperationsRequest,
            tarvon::rozuz::vpc::v1::ListSubnetOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Move =
      Op<"Move", tarvon::rozuz::vpc::v1::MoveSubnetRequest,
         tarvon::rozuz::vpc::v1::MoveSubnetMetadata, tarvon::rozuz::vpc::v1::Subnet, "subnet_id">;
  using ListUsedAddresses =
      Paged<"ListUsedAddresses", tarvon::rozuz::vpc::v1::ListUsedAddressesRequest,
            tarvon::rozuz::vpc::v1::ListUsedAddressesResponse, tarvon::rozuz::vpc::v1::UsedAddress>;
  using Rpcs = RpcList<Get, List, Create, Update, AddCidrBlocks, RemoveCidrBlocks, Relocate, Delete,
                       ListOperations, Move, ListUsedAddresses>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"Subnet", "folder_id", Scope::kFolder};
};
using SubnetClient = Client<SubnetService>;
using SubnetResolver = NameResolver<SubnetService>;

struct AddressService {
  static constexpr std::string_view kName = "tarvon.rozuz.vpc.v1.AddressService";
  using Get =
      Unary<"Get", tarvon::rozuz::vpc::v1::GetAddressRequest, tarvon::rozuz::vpc::v1::Address>;
  using GetByValue = Unary<"GetByValue", tarvon::rozuz::vpc::v1::GetAddressByValueRequest,
                           tarvon::rozuz::vpc::v1::Address>;
  using List =
      Paged<"List", tarvon::rozuz::vpc::v1::ListAddressesRequest,
            tarvon::rozuz::vpc::v1::ListAddressesResponse, tarvon::rozuz::vpc::v1::Address>;
  using ListBySubnet =
      Paged<"ListBySubnet", tarvon::rozuz::vpc::v1::ListAddressesBySubnetRequest,
            tarvon::rozuz::vpc::v1::ListAddressesBySubnetResponse, tarvon::rozuz::vpc::v1::Address>;
  using Create = Op<"Create", tarvon::rozuz::vpc::v1::CreateAddressRequest,
                    tarvon::rozuz::vpc::v1::CreateAddressMetadata, tarvon::rozuz::vpc::v1::Address,
                    "address_id">;
  using Update = Op<"Update", tarvon::rozuz::vpc::v1::UpdateAddressRequest,
                    tarvon::rozuz::vpc::v1::UpdateAddressMetadata, tarvon::rozuz::vpc::v1::Address,
                    "address_id">;
  using Delete =
      Op<"Delete", tarvon::rozuz::vpc::v1::DeleteAddressRequest,
         tarvon::rozuz::vpc::v1::DeleteAddressMetadata, google::protobuf::Empty, "address_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::vpc::v1::ListAddressOperationsRequest,
            tarvon::rozuz::vpc::v1::ListAddressOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Move = Op<"Move", tarvon::rozuz::vpc::v1::MoveAddressRequest,
                  tarvon::rozuz::vpc::v1::MoveAddressMetadata, tarvon::rozuz::vpc::v1::Address,
                  "address_id">;
  using Rpcs =
      RpcList<Get, GetByValue, List, ListBySubnet, Create, Update, Delete, ListOperations, Move>;
};
using AddressClient = Client<AddressService>;

struct SecurityGroupService {
  static constexpr std::string_view kName = "tarvon.rozuz.vpc.v1.SecurityGroupService";
  using Get = Unary<"Get", tarvon::rozuz::vpc::v1::GetSecurityGroupRequest,
                    tarvon::rozuz::vpc::v1::SecurityGroup>;
  using List = Paged<"List", tarvon::rozuz::vpc::v1::ListSecurityGroupsRequest,
                     tarvon::rozuz::vpc::v1::ListSecurityGroupsResponse,
                     tarvon::rozuz::vpc::v1::SecurityGroup>;
  using Create = Op<"Create", tarvon::rozuz::vpc::v1::CreateSecurityGroupRequest,
                    tarvon::rozuz::vpc::v1::CreateSecurityGroupMetadata,
                    tarvon::rozuz::vpc::v1::SecurityGroup, "security_group_id">;
  using Update = Op<"Update", tarvon::rozuz::vpc::v1::UpdateSecurityGroupRequest,
                    tarvon::rozuz::vpc::v1::UpdateSecurityGroupMetadata,
                    tarvon::rozuz::vpc::v1::SecurityGroup, "security_group_id">;
  using UpdateRules = Op<"UpdateRules", tarvon::rozuz::vpc::v1::UpdateSecurityGroupRulesRequest,
                         tarvon::rozuz::vpc::v1::UpdateSecurityGroupMetadata,
                         tarvon::rozuz::vpc::v1::SecurityGroup, "security_group_id">;
  using UpdateRule = Op<"UpdateRule", tarvon::rozuz::vpc::v1::UpdateSecurityGroupRuleRequest,
                        tarvon::rozuz::vpc::v1::UpdateSecurityGroupRuleMetadata,
                        tarvon::rozuz::vpc::v1::SecurityGroupRule, "security_group_id">;
  using Delete = Op<"Delete", tarvon::rozuz::vpc::v1::DeleteSecurityGroupRequest,
                    tarvon::rozuz::vpc::v1::DeleteSecurityGroupMetadata, google::protobuf::Empty,
                    "security_group_id">;
  using Move = Op<"Move", tarvon::rozuz::vpc::v1::MoveSecurityGroupRequest,
                  tarvon::rozuz::vpc::v1::MoveSecurityGroupMetadata,
                  tarvon::rozuz::vpc::v1::SecurityGroup, "security_group_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::vpc::v1::ListSecurityGroupOperationsRequest,
            tarvon::rozuz::vpc::v1::ListSecurityGroupOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Rpcs =
      RpcList<Get, List, Create, Update, UpdateRules, UpdateRule, Delete, Move, ListOperations>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"SecurityGroup", "folder_id", Scope::kFolder};
};
using SecurityGroupClient = Client<SecurityGroupService>;
using SecurityGroupResolver = NameResolver<SecurityGroupService>;

struct RouteTableService {
  static constexpr std::string_view kName = "tarvon.rozuz.vpc.v1.RouteTableService";
  using Get = Unary<"Get", tarvon::rozuz::vpc::v1::GetRouteTableRequest,
                    tarvon::rozuz::vpc::v1::RouteTable>;
  using List =
      Paged<"List", tarvon::rozuz::vpc::v1::ListRouteTablesRequest,
            tarvon::rozuz::vpc::v1::ListRouteTablesResponse, tarvon::rozuz::vpc::v1::RouteTable>;
  using Create = Op<"Create", tarvon::rozuz::vpc::v1::CreateRouteTableRequest,
                    tarvon::rozuz::vpc::v1::CreateRouteTableMetadata,
                    tarvon::rozuz::vpc::v1::RouteTable, "route_table_id">;
  using Update = Op<"Update", tarvon::rozuz::vpc::v1::UpdateRouteTableRequest,
                    tarvon::rozuz::vpc::v1::UpdateRouteTableMetadata,
                    tarvon::rozuz::vpc::v1::RouteTable, "route_table_id">;
  using Delete = Op<"Delete", tarvon::rozuz::vpc::v1::DeleteRouteTableRequest,
                    tarvon::rozuz::vpc::v1::DeleteRouteTableMetadata, google::protobuf::Empty,
                    "route_table_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::vpc::v1::ListRouteTableOperationsRequest,
            tarvon::rozuz::vpc::v1::ListRouteTableOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Move = Op<"Move", tarvon::rozuz::vpc::v1::MoveRouteTableRequest,
                  tarvon::rozuz::vpc::v1::MoveRouteTableMetadata,
                  tarvon::rozuz::vpc::v1::RouteTable, "route_table_id">;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListOperations, Move>;
};
using RouteTableClient = Client<RouteTableService>;

struct GatewayService {
  static constexpr std::string_view kName = "tarvon.rozuz.vpc.v1.GatewayService";
  using Get =
      Unary<"Get", tarvon::rozuz::vpc::v1::GetGatewayRequest, tarvon::rozuz::vpc::v1::Gateway>;
  using List = Paged<"List", tarvon::rozuz::vpc::v1::ListGatewaysRequest,
                     tarvon::rozuz::vpc::v1::ListGatewaysResponse, tarvon::rozuz::vpc::v1::Gateway>;
  using Create = Op<"Create", tarvon::rozuz::vpc::v1::CreateGatewayRequest,
                    tarvon::rozuz::vpc::v1::CreateGatewayMetadata, tarvon::rozuz::vpc::v1::Gateway,
                    "gateway_id">;
  using Update = Op<"Update", tarvon::rozuz::vpc::v1::UpdateGatewayRequest,
                    tarvon::rozuz::vpc::v1::UpdateGatewayMetadata, tarvon::rozuz::vpc::v1::Gateway,
                    "gateway_id">;
  using Delete =
      Op<"Delete", tarvon::rozuz::vpc::v1::DeleteGatewayRequest,
         tarvon::rozuz::vpc::v1::DeleteGatewayMetadata, google::protobuf::Empty, "gateway_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::vpc::v1::ListGatewayOperationsRequest,
            tarvon::rozuz::vpc::v1::ListGatewayOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Move = Op<"Move", tarvon::rozuz::vpc::v1::MoveGatewayRequest,
                  tarvon::rozuz::vpc::v1::MoveGatewayMetadata, tarvon::rozuz::vpc::v1::Gateway,
                  "gateway_id">;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListOperations, Move>;
};
using GatewayClient = Client<GatewayService>;

struct PrivateEndpointService {
  static constexpr std::string_view kName =
      "tarvon.rozuz.vpc.v1.privatelink.PrivateEndpointService";
  using ListTarvonRozuzServices =
      SinglePage<"ListTarvonRozuzServices",
                 tarvon::rozuz::vpc::v1::privatelink::ListTarvonRozuzServicesRequest,
                 tarvon::rozuz::vpc::v1::privatelink::ListTarvonRozuzServicesResponse,
                 tarvon::rozuz::vpc::v1::privatelink::TarvonRozuzService>;
  using Get = Unary<"Get", tarvon::rozuz::vpc::v1::privatelink::GetPrivateEndpointRequest,
                    tarvon::rozuz::vpc::v1::privatelink::PrivateEndpoint>;
  using List = Paged<"List", tarvon::rozuz::vpc::v1::privatelink::ListPrivateEndpointsRequest,
                     tarvon::rozuz::vpc::v1::privatelink::ListPrivateEndpointsResponse,
                     tarvon::rozuz::vpc::v1::privatelink::PrivateEndpoint>;
  using Create = Op<"Create", tarvon::rozuz::vpc::v1::privatelink::CreatePrivateEndpointRequest,
                    tarvon::rozuz::vpc::v1::privatelink::CreatePrivateEndpointMetadata,
                    tarvon::rozuz::vpc::v1::privatelink::PrivateEndpoint, "private_endpoint_id">;
  using Update = Op<"Update", tarvon::rozuz::vpc::v1::privatelink::UpdatePrivateEndpointRequest,
                    tarvon::rozuz::vpc::v1::privatelink::UpdatePrivateEndpointMetadata,
                    tarvon::rozuz::vpc::v1::privatelink::PrivateEndpoint, "private_endpoint_id">;
  using Delete = Op<"Delete", tarvon::rozuz::vpc::v1::privatelink::DeletePrivateEndpointRequest,
                    tarvon::rozuz::vpc::v1::privatelink::DeletePrivateEndpointMetadata,
                    google::protobuf::Empty, "private_endpoint_id">;
  using ListOperations =
      Paged<"ListOperations",
            tarvon::rozuz::vpc::v1::privatelink::ListPrivateEndpointOperationsRequest,
            tarvon::rozuz::vpc::v1::privatelink::ListPrivateEndpointOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Rpcs = RpcList<ListTarvonRozuzServices, Get, List, Create, Update, Delete, ListOperations>;
};
using PrivateEndpointClient = Client<PrivateEndpointService>;

using Services = std::tuple<NetworkService, SubnetService, AddressService, SecurityGroupService,
                            RouteTableService, GatewayService, PrivateEndpointService>;

}  // namespace tq::sdk::services::vpc
