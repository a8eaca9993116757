// The cloud router, first version: routing instances and zonal shifts. Rows written by
// tq_services_rowgen from the schema.
#pragma once

#include <string_view>

#include "google/protobuf/empty.pb.h"
#include "sdk/services/client.h"
#include "sdk/services/resolver.h"
#include "sdk/services/rpc.h"
#include "tarvon/rozuz/cloudrouter/v1/routing_instance.pb.h"
#include "tarvon/rozuz/cloudrouter/v1/routing_instance_service.pb.h"
#include "tarvon/rozuz/cloudrouter/v1/zonal_shift_service.pb.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::sdk::services::cloudrouter {

struct RoutingInstanceService {
  static constexpr std::string_view kName = "tarvon.rozuz.cloudrouter.v1.RoutingInstanceService";
  using Get = Unary<"Get", tarvon::rozuz::cloudrouter::v1::GetRoutingInstanceRequest,
                    tarvon::rozuz::cloudrouter::v1::RoutingInstance>;
  using GetByVpcNetworkId =
      Unary<"GetByVpcNetworkId",
            tarvon::rozuz::cloudrouter::v1::GetRoutingInstanceByVpcNetworkIdRequest,
            tarvon::rozuz::cloudrouter::v1::RoutingInstance>;
  using GetByCicPrivateConnectionId =
      Unary<"GetByCicPrivateConnectionId",
            tarvon::rozuz::cloudrouter::v1::GetRoutingInstanceByCicPrivateConnectionIdRequest,
            tarvon::rozuz::cloudrouter::v1::RoutingInstance>;
  using List = Paged<"List", tarvon::rozuz::cloudrouter::v1::ListRoutingInstancesRequest,
                     tarvon::rozuz::cloudrouter::v1::ListRoutingInstancesResponse,
                     tarvon::rozuz::cloudrouter::v1::RoutingInstance>;
  using Create = Op<"Create", tarvon::rozuz::cloudrouter::v1::CreateRoutingInstanceRequest,
                    tarvon::rozuz::cloudrouter::v1::CreateRoutingInstanceMetadata,
                    tarvon::rozuz::cloudrouter::v1::RoutingInstance, "routing_instance_id">;
  using Update = Op<"Update", tarvon::rozuz::cloudrouter::v1::UpdateRoutingInstanceRequest,
                    tarvon::rozuz::cloudrouter::v1::UpdateRoutingInstanceMetadata,
                    tarvon::rozuz::cloudrouter::v1::RoutingInstance, "routing_instance_id">;
  using UpsertPrefixes = Op<"UpsertPrefixes", tarvon::rozuz::cloudrouter::v1::UpsertPrefixesRequest,
                            tarvon::rozuz::cloudrouter::v1::UpdateRoutingInstanceMetadata,
                            tarvon::rozuz::cloudrouter::v1::RoutingInstance, "routing_instance_id">;
  using RemovePrefixes = Op<"RemovePrefixes", tarvon::rozuz::cloudrouter::v1::RemovePrefixesRequest,
                            tarvon::rozuz::cloudrouter::v1::UpdateRoutingInstanceMetadata,
                            tarvon::rozuz::cloudrouter::v1::RoutingInstance, "routing_instance_id">;
  using AddPrivateConnection =
      Op<"AddPrivateConnection", tarvon::rozuz::cloudrouter::v1::AddPrivateConnectionRequest,
         tarvon::rozuz::cloudrouter::v1::UpdateRoutingInstanceMetadata,
         tarvon::rozuz::cloudrouter::v1::RoutingInstance, "routing_instance_id">;
  using RemovePrivateConnection =
      Op<"RemovePrivateConnection", tarvon::rozuz::cloudrouter::v1::RemovePrivateConnectionRequest,
         tarvon::rozuz::cloudrouter::v1::UpdateRoutingInstanceMetadata,
         tarvon::rozuz::cloudrouter::v1::RoutingInstance, "routing_instance_id">;
  using UpdateNetworks = Op<"UpdateNetworks", tarvon::rozuz::cloudrouter::v1::UpdateNetworksRequest,
                            tarvon::rozuz::cloudrouter::v1::UpdateRoutingInstanceMetadata,
                            tarvon::rozuz::cloudrouter::v1::RoutingInstance, "routing_instance_id">;
  using Delete = Op<"Delete", tarvon::rozuz::cloudrouter::v1::DeleteRoutingInstanceRequest,
                    tarvon::rozuz::cloudrouter::v1::DeleteRoutingInstanceMetadata,
                    google::protobuf::Empty, "routing_instance_id">;
  using Move = Op<"Move", tarvon::rozuz::cloudrouter::v1::MoveRoutingInstanceRequest,
                  tarvon::rozuz::cloudrouter::v1::MoveRoutingInstanceMetadata,
                  tarvon::rozuz::cloudrouter::v1::RoutingInstance, "routing_instance_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::cloudrouter::v1::ListRoutingInstanceOperationsRequest,
            tarvon::rozuz::cloudrouter::v1::ListRoutingInstanceOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using MovePrefix = Op<"MovePrefix", tarvon::rozuz::cloudrouter::v1::MovePrefixRequest,
                        tarvon::rozuz::cloudrouter::v1::UpdateRoutingInstanceMetadata,
                        tarvon::rozuz::cloudrouter::v1::RoutingInstance, "routing_instance_id">;
  using UpdatePrefixMask =
      Op<"UpdatePrefixMask", tarvon::rozuz::cloudrouter::v1::UpdatePrefixMaskRequest,
         tarvon::rozuz::cloudrouter::v1::UpdateRoutingInstanceMetadata,
         tarvon::rozuz::cloudrouter::v1::RoutingInstance, "routing_instance_id">;
  using Rpcs =
      RpcList<Get, GetByVpcNetworkId, GetByCicPrivateConnectionId, List, Create, Update,
              UpsertPrefixes, RemovePrefixes, AddPrivateConnection, RemovePrivateConnection,
              UpdateNetworks, Delete, Move, ListOperations, MovePrefix, UpdatePrefixMask>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"RoutingInstance", "folder_id", Scope::kFolder};
};
using RoutingInstanceClient = Client<RoutingInstanceService>;
using RoutingInstanceResolver = NameResolver<RoutingInstanceService>;

struct ZonalShiftService {
  static constexpr std::string_view kName = "tarvon.rozuz.cloudrouter.v1.ZonalShiftService";
  using DisableRoutingInstances = Op<
      "DisableRoutingInstances", tarvon::rozuz::cloudrouter::v1::RoutingInstanceZonalShiftRequest,
      tarvon::rozuz::cloudrouter::v1::RoutingInstanceZonalShiftMetadata, google::protobuf::Empty>;
  using EnableRoutingInstances =
      Op<"EnableRoutingInstances", tarvon::rozuz::cloudrouter::v1::RoutingInstanceZonalShiftRequest,
         tarvon::rozuz::cloudrouter::v1::RoutingInstanceZonalShiftMetadata,
         google::protobuf::Empty>;
  using ListDisabledRoutingInstances =
      Paged<"ListDisabledRoutingInstances",
            tarvon::rozuz::cloudrouter::v1::ListDisabledRoutingInstancesRequest,
            tarvon::rozuz::cloudrouter::v1::ListDisabledRoutingInstancesResponse,
            tarvon::rozuz::cloudrouter::v1::RoutingInstanceZonalShiftInfo>;
  using Rpcs =
      RpcList<DisableRoutingInstances, EnableRoutingInstances, ListDisabledRoutingInstances>;
};
using ZonalShiftClient = Client<ZonalShiftService>;

using Services = std::tuple<RoutingInstanceService, ZonalShiftService>;

}  // namespace tq::sdk::services::cloudrouter
