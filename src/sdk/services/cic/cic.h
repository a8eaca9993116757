// The interconnect services: partners, points of presence, connections and tickets. Rows written by
// tq_services_rowgen from the schema.
#pragma once

#include <string_view>

#include "google/protobuf/empty.pb.h"
#include "sdk/services/client.h"
#include "sdk/services/resolver.h"
#include "sdk/services/rpc.h"
#include "tarvon/rozuz/cic/v1/partner.pb.h"
#include "tarvon/rozuz/cic/v1/partner_service.pb.h"
#include "tarvon/rozuz/cic/v1/point_of_presence.pb.h"
#include "tarvon/rozuz/cic/v1/point_of_presence_service.pb.h"
#include "tarvon/rozuz/cic/v1/private_connection.pb.h"
#include "tarvon/rozuz/cic/v1/private_connection_service.pb.h"
#include "tarvon/rozuz/cic/v1/public_connection.pb.h"
#include "tarvon/rozuz/cic/v1/public_connection_service.pb.h"
#include "tarvon/rozuz/cic/v1/trunk_connection.pb.h"
#include "tarvon/rozuz/cic/v1/trunk_connection_service.pb.h"
#include "tarvon/rozuz/cic/v1/trunk_connection_ticket.pb.h"
#include "tarvon/rozuz/cic/v1/trunk_connection_ticket_service.pb.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::sdk::services::cic {

struct PartnerService {
  static constexpr std::string_view kName = "tarvon.rozuz.cic.v1.PartnerService";
  using Get =
      Unary<"Get", tarvon::rozuz::cic::v1::GetPartnerRequest, tarvon::rozuz::cic::v1::Partner>;
  using List = Paged<"List", tarvon::rozuz::cic::v1::ListPartnersRequest,
                     tarvon::rozuz::cic::v1::ListPartnersResponse, tarvon::rozuz::cic::v1::Partner>;
  using Rpcs = RpcList<Get, List>;
};
using PartnerClient = Client<PartnerService>;

struct PointOfPresenceService {
  static constexpr std::string_view kName = "tarvon.rozuz.cic.v1.PointOfPresenceService";
  using Get = Unary<"Get", tarvon::rozuz::cic::v1::GetPointOfPresenceRequest,
                    tarvon::rozuz::cic::v1::PointOfPresence>;
  using List = Paged<"List", tarvon::rozuz::cic::v1::ListPointOfPresencesRequest,
                     tarvon::rozuz::cic::v1::ListPointOfPresencesResponse,
                     tarvon::rozuz::cic::v1::PointOfPresence>;
  using Rpcs = RpcList<Get, List>;
};
using PointOfPresenceClient = Client<PointOfPresenceService>;

struct PrivateConnectionService {
  static constexpr std::string_view kName = "tarvon.rozuz.cic.v1.PrivateConnectionService";
  using Get = Unary<"Get", tarvon::rozuz::cic::v1::GetPrivateConnectionRequest,
                    tarvon::rozuz::cic::v1::PrivateConnection>;
  using List = Paged<"List", tarvon::rozuz::cic::v1::ListPrivateConnectionsRequest,
                     tarvon::rozuz::cic::v1::ListPrivateConnectionsResponse,
                     tarvon::rozuz::cic::v1::PrivateConnection>;
  using Create = Op<"Create", tarvon::rozuz::cic::v1::CreatePrivateConnectionRequest,
                    tarvon::rozuz::cic::v1::CreatePrivateConnectionMetadata,
                    tarvon::rozuz::cic::v1::PrivateConnection, "private_connection_id">;
  using Update = Op<"Update", tarvon::rozuz::cic::v1::UpdatePrivateConnectionRequest,
                    tarvon::rozuz::cic::v1::UpdatePrivateConnectionMetadata,
                    tarvon::rozuz::cic::v1::PrivateConnection, "private_connection_id">;
  using Delete = Op<"Delete", tarvon::rozuz::cic::v1::DeletePrivateConnectionRequest,
                    tarvon::rozuz::cic::v1::DeletePrivateConnectionMetadata,
                    google::protobuf::Empty, "private_connection_id">;
  using Move = Op<"Move", tarvon::rozuz::cic::v1::MovePrivateConnectionRequest,
                  tarvon::rozuz::cic::v1::MovePrivateConnectionMetadata,
                  tarvon::rozuz::cic::v1::PrivateConnection, "private_connection_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::cic::v1::ListPrivateConnectionOperationsRequest,
            tarvon::rozuz::cic::v1::ListPrivateConnectionOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using UpsertStaticRoute =
      Op<"UpsertStaticRoute", tarvon::rozuz::cic::v1::UpsertStaticRouteRequest,
         tarvon::rozuz::cic::v1::UpsertStaticRouteMetadata, google::protobuf::Empty,
         "private_connection_id">;
  using RemoveStaticRoute =
      Op<"RemoveStaticRoute", tarvon::rozuz::cic::v1::RemoveStaticRouteRequest,
         tarvon::rozuz::cic::v1::RemoveStaticRouteMetadata, google::protobuf::Empty,
         "private_connection_id">;
  using BatchGet = Unary<"BatchGet", tarvon::rozuz::cic::v1::BatchGetPrivateConnectionsRequest,
                         tarvon::rozuz::cic::v1::BatchGetPrivateConnectionsResponse>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, Move, ListOperations, UpsertStaticRoute,
                       RemoveStaticRoute, BatchGet>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"PrivateConnection", "folder_id", Scope::kFolder};
};
using PrivateConnectionClient = Client<PrivateConnectionService>;
using PrivateConnectionResolver = NameResolver<PrivateConnectionService>;

struct PublicConnectionService {
  static constexpr std::string_view kName = "tarvon.rozuz.cic.v1.PublicConnectionService";
  using Get = Unary<"Get", tarvon::rozuz::cic::v1::GetPublicConnectionRequest,
                    tarvon::rozuz::cic::v1::PublicConnection>;
  using List = Paged<"List", tarvon::rozuz::cic::v1::ListPublicConnectionsRequest,
                     tarvon::rozuz::cic::v1::ListPublicConnectionsResponse,
                     tarvon::rozuz::cic::v1::PublicConnection>;
  using Move = Op<"Move", tarvon::rozuz::cic::v1::MovePublicConnectionRequest,
                  tarvon::rozuz::cic::v1::MovePublicConnectionMetadata,
                  tarvon::rozuz::cic::v1::PublicConnection, "public_connection_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::cic::v1::ListPublicConnectionOperationsRequest,
            tarvon::rozuz::cic::v1::ListPublicConnectionOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Rpcs = RpcList<Get, List, Move, ListOperations>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"PublicConnection", "folder_id", Scope::kFolder};
};
using PublicConnectionClient = Client<PublicConnectionService>;
using PublicConnectionResolver = NameResolver<PublicConnectionService>;

struct TrunkConnectionService {
  static constexpr std::string_view kName = "tarvon.rozuz.cic.v1.TrunkConnectionService";
  using Get = Unary<"Get", tarvon::rozuz::cic::v1::GetTrunkConnectionRequest,
                    tarvon::rozuz::cic::v1::TrunkConnection>;
  using BatchGet = Unary<"BatchGet", tarvon::rozuz::cic::v1::BatchGetTrunkConnectionsRequest,
                         tarvon::rozuz::cic::v1::BatchGetTrunkConnectionsResponse>;
  using List = Paged<"List", tarvon::rozuz::cic::v1::ListTrunkConnectionsRequest,
                     tarvon::rozuz::cic::v1::ListTrunkConnectionsResponse,
                     tarvon::rozuz::cic::v1::TrunkConnection>;
  using Update = Op<"Update", tarvon::rozuz::cic::v1::UpdateTrunkConnectionRequest,
                    tarvon::rozuz::cic::v1::UpdateTrunkConnectionMetadata,
                    tarvon::rozuz::cic::v1::TrunkConnection, "trunk_connection_id">;
  using Delete = Op<"Delete", tarvon::rozuz::cic::v1::DeleteTrunkConnectionRequest,
                    tarvon::rozuz::cic::v1::DeleteTrunkConnectionMetadata, google::protobuf::Empty,
                    "trunk_connection_id">;
  using ListPrivateConnections =
      Paged<"ListPrivateConnections",
            tarvon::rozuz::cic::v1::ListTrunkConnectionPrivateConnectionsRequest,
            tarvon::rozuz::cic::v1::ListTrunkConnectionPrivateConnectionsResponse,
            tarvon::rozuz::cic::v1::PrivateConnection>;
  using ListPublicConnections =
      Paged<"ListPublicConnections",
            tarvon::rozuz::cic::v1::ListTrunkConnectionPublicConnectionsRequest,
            tarvon::rozuz::cic::v1::ListTrunkConnectionPublicConnectionsResponse,
            tarvon::rozuz::cic::v1::PublicConnection>;
  using Move = Op<"Move", tarvon::rozuz::cic::v1::MoveTrunkConnectionRequest,
                  tarvon::rozuz::cic::v1::MoveTrunkConnectionMetadata,
                  tarvon::rozuz::cic::v1::TrunkConnection, "trunk_connection_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::cic::v1::ListTrunkConnectionOperationsRequest,
            tarvon::rozuz::cic::v1::ListTrunkConnectionOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Rpcs = RpcList<Get, BatchGet, List, Update, Delete, ListPrivateConnections,
                       ListPublicConnections, Move, ListOperations>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"TrunkConnection", "folder_id", Scope::kFolder};
};
using TrunkConnectionClient = Client<TrunkConnectionService>;
using TrunkConnectionResolver = NameResolver<TrunkConnectionService>;

struct TrunkConnectionTicketService {
  static constexpr std::string_view kName = "tarvon.rozuz.cic.v1.TrunkConnectionTicketService";
  using Create = Op<"Create", tarvon::rozuz::cic::v1::CreateTrunkConnectionTicketRequest,
                    tarvon::rozuz::cic::v1::CreateTrunkConnectionTicketMetadata,
                    tarvon::rozuz::cic::v1::TrunkConnectionTicket>;
  using Revoke = Op<"Revoke", tarvon::rozuz::cic::v1::RevokeTrunkConnectionTicketRequest,
                    tarvon::rozuz::cic::v1::RevokeTrunkConnectionTicketMetadata,
                    tarvon::rozuz::cic::v1::TrunkConnectionTicket>;
  using Get = Unary<"Get", tarvon::rozuz::cic::v1::GetTrunkConnectionTicketRequest,
                    tarvon::rozuz::cic::v1::TrunkConnectionTicket>;
  using List = Paged<"List", tarvon::rozuz::cic::v1::ListTrunkConnectionTicketsRequest,
                     tarvon::rozuz::cic::v1::ListTrunkConnectionTicketsResponse,
                     tarvon::rozuz::cic::v1::TrunkConnectionTicket>;
  using Rpcs = RpcList<Create, Revoke, Get, List>;
};
using TrunkConnectionTicketClient = Client<TrunkConnectionTicketService>;

using Services =
    std::tuple<PartnerService, PointOfPresenceService, PrivateConnectionService,
               PublicConnectionService, TrunkConnectionService, TrunkConnectionTicketService>;

}  // namespace tq::sdk::services::cic
