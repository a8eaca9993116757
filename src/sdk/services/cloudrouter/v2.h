// The cloud router, second version: peerings and routing instances. Rows written by
// tq_services_rowgen from the schema.
#pragma once

#include <string_view>

#include "google/protobuf/empty.pb.h"
#include "sdk/services/client.h"
#include "sdk/services/resolver.h"
#include "sdk/services/rpc.h"
#include "tarvon/rozuz/cloudrouter/v2/service/peering.pb.h"
#include "tarvon/rozuz/cloudrouter/v2/service/peering_service.pb.h"
#include "tarvon/rozuz/cloudrouter/v2/service/routing_instance.pb.h"
#include "tarvon/rozuz/cloudrouter/v2/service/routing_instance_service.pb.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::sdk::services::cloudrouter::v2 {

struct PeeringService {
  static constexpr std::string_view kName = "tarvon.rozuz.cloudrouter.v2.PeeringService";
  using Get = Unary<"Get", tarvon::rozuz::cloudrouter::v2::GetPeeringRequest,
                    tarvon::rozuz::cloudrouter::v2::Peering>;
  using List = Paged<"List", tarvon::rozuz::cloudrouter::v2::ListPeeringsRequest,
                     tarvon::rozuz::cloudrouter::v2::ListPeeringsResponse,
                     tarvon::rozuz::cloudrouter::v2::Peering>;
  using Create = Op<"Create", tarvon::rozuz::cloudrouter::v2::CreatePeeringRequest,
                    tarvon::rozuz::cloudrouter::v2::CreatePeeringMetadata,
                    tarvon::rozuz::cloudrouter::v2::Peering, "peering_id">;
  using Update = Op<"Update", tarvon::rozuz::cloudrouter::v2::UpdatePeeringRequest,
                    tarvon::rozuz::cloudrouter::v2::UpdatePeeringMetadata,
                    tarvon::rozuz::cloudrouter::v2::Peering, "peering_id">;
  using Delete = Op<"Delete", tarvon::rozuz::cloudrouter::v2::DeletePeeringRequest,
                    tarvon::rozuz::cloudrouter::v2::DeletePeeringMetadata, google::protobuf::Empty,
                    "peering_id">;
  using Move = Op<"Move", tarvon::rozuz::cloudrouter::v2::MovePeeringRequest,
                  tarvon::rozuz::cloudrouter::v2::MovePeeringMetadata,
                  tarvon::rozuz::cloudrouter::v2::Peering, "peering_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::cloudrouter::v2::ListPeeringOperationsRequest,
            tarvon::rozuz::cloudrouter::v2::ListPeeringOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, Move, ListOperations>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"Peering", "folder_id", Scope::kFolder};
};
using PeeringClient = Client<PeeringService>;
using PeeringResolver = NameResolver<PeeringService>;

struct RoutingInstanceService {
  static constexpr std::string_view kName = "tarvon.rozuz.cloudrouter.v2.RoutingInstanceService";
  using Get = Unary<"Get", tarvon::rozuz::cloudrouter::v2::GetRoutingInstanceRequest,
                    tarvon::rozuz::cloudrouter::v2::RoutingInstance>;
  using List = Paged<"List", tarvon::rozuz::cloudrouter::v2::ListRoutingInstancesRequest,
                     tarvon::rozuz::cloudrouter::v2::ListRoutingInstancesResponse,
                     tarvon::rozuz::cloudrouter::v2::RoutingInstance>;
  using ListPeerings =
      Paged<"ListPeerings", tarvon::rozuz::cloudrouter::v2::ListRoutingInstancePeeringsRequest,
            tarvon::rozuz::cloudrouter::v2::ListPeeringsResponse,
            tarvon::rozuz::cloudrouter::v2::Peering>;
  using Create = Op<"Create", tarvon::rozuz::cloudrouter::v2::CreateRoutingInstanceRequest,
                    tarvon::rozuz::cloudrouter::v2::CreateRoutingInstanceMetadata,
                    tarvon::rozuz::cloudrouter::v2::RoutingInstance, "routing_instance_id">;
  using Update = Op<"Update", tarvon::rozuz::cloudrouter::v2::UpdateRoutingInstanceRequest,
                    tarvon::rozuz::cloudrouter::v2::UpdateRoutingInstanceMetadata,
                    tarvon::rozuz::cloudrouter::v2::RoutingInstance, "routing_instance_id">;
  using Delete = Op<"Delete", tarvon::rozuz::cloudrouter::v2::DeleteRoutingInstanceRequest,
                    tarvon::rozuz::cloudrouter::v2::DeleteRoutingInstanceMetadata,
                    google::protobuf::Empty, "routing_instance_id">;
  using Move = Op<"Move", tarvon::rozuz::cloudrouter::v2::MoveRoutingInstanceRequest,
                  tarvon::rozuz::cloudrouter::v2::MoveRoutingInstanceMetadata,
                  tarvon::rozuz::cloudrouter::v2::RoutingInstance, "routing_instance_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::cloudrouter::v2::ListRoutingInstanceOperationsRequest,
            tarvon::rozuz::cloudrouter::v2::ListRoutingInstanceOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Rpcs = RpcList<Get, List, ListPeerings, Create, Update, Delete, Move, ListOperations>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"RoutingInstance", "folder_id", Scope::kFolder};
};
using RoutingInstanceClient = Client<RoutingInstanceService>;
using RoutingInstanceResolver = NameResolver<RoutingInstanceService>;

using Services = std::tuple<PeeringService, RoutingInstanceService>;

}  // namespace tq::sdk::services::cloudrouter::v2
