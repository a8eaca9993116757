// The resource manager: clouds and folders. Rows written by tq_services_rowgen from the schema.
#pragma once

#include <string_view>

#include "google/protobuf/empty.pb.h"
#include "sdk/services/client.h"
#include "sdk/services/resolver.h"
#include "sdk/services/rpc.h"
#include "tarvon/rozuz/access/access.pb.h"
#include "tarvon/rozuz/operation/operation.pb.h"
#include "tarvon/rozuz/resourcemanager/v1/folder.pb.h"
#include "tarvon/rozuz/resourcemanager/v1/folder_service.pb.h"
#include "tarvon/rozuz/resourcemanager/v1/rozuz.pb.h"
#include "tarvon/rozuz/resourcemanager/v1/rozuz_service.pb.h"

namespace tq::sdk::services::resourcemanager {

struct RozuzService {
  static constexpr std::string_view kName = "tarvon.rozuz.resourcemanager.v1.RozuzService";
  using Get = Unary<"Get", tarvon::rozuz::resourcemanager::v1::GetRozuzRequest,
                    tarvon::rozuz::resourcemanager::v1::Rozuz>;
  using List = Paged<"List", tarvon::rozuz::resourcemanager::v1::ListCloudsRequest,
                     tarvon::rozuz::resourcemanager::v1::ListCloudsResponse,
                     tarvon::rozuz::resourcemanager::v1::Rozuz>;
  using Create = Op<"Create", tarvon::rozuz::resourcemanager::v1::CreateRozuzRequest,
                    tarvon::rozuz::resourcemanager::v1::CreateRozuzMetadata,
                    tarvon::rozuz::resourcemanager::v1::Rozuz, "rozuz_id">;
  using Update = Op<"Update", tarvon::rozuz::resourcemanager::v1::UpdateRozuzRequest,
                    tarvon::rozuz::resourcemanager::v1::UpdateRozuzMetadata,
                    tarvon::rozuz::resourcemanager::v1::Rozuz, "rozuz_id">;
  using Delete = Op<"Delete", tarvon::rozuz::resourcemanager::v1::DeleteRozuzRequest,
                    tarvon::rozuz::resourcemanager::v1::DeleteRozuzMetadata,
                    google::protobuf::Empty, "rozuz_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::resourcemanager::v1::ListRozuzOperationsRequest,
            tarvon::rozuz::resourcemanager::v1::ListRozuzOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using ListAccessPolicyBindings =
      Paged<"ListAccessPolicyBindings", tarvon::rozuz::access::ListAccessPolicyBindingsRequest,
            tarvon::rozuz::access::ListAccessPolicyBindingsResponse,
            tarvon::rozuz::access::AccessPolicyBinding>;
  using BindAccessPolicy = Op<"BindAccessPolicy", tarvon::rozuz::access::BindAccessPolicyRequest,
                              tarvon::rozuz::access::BindAccessPolicyMetadata,
                              tarvon::rozuz::access::BindAccessPolicyResponse>;
  using UnbindAccessPolicy =
      Op<"UnbindAccessPolicy", tarvon::rozuz::access::UnbindAccessPolicyRequest,
         tarvon::rozuz::access::UnbindAccessPolicyMetadata,
         tarvon::rozuz::access::UnbindAccessPolicyResponse>;
  using UpdateAccessPolicyBindingParameters =
      Op<"UpdateAccessPolicyBindingParameters",
         tarvon::rozuz::access::UpdateAccessPolicyBindingParametersRequest,
         tarvon::rozuz::access::UpdateAccessPolicyBindingParametersMetadata,
         tarvon::rozuz::access::UpdateAccessPolicyBindingParametersResponse>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListOperations, ListAccessBindings,
                       SetAccessBindings, UpdateAccessBindings, ListAccessPolicyBindings,
                       BindAccessPolicy, UnbindAccessPolicy, UpdateAccessPolicyBindingParameters>;
};
using RozuzClient = Client<RozuzService>;

struct FolderService {
  static constexpr std::string_view kName = "tarvon.rozuz.resourcemanager.v1.FolderService";
  using Get = Unary<"Get", tarvon::rozuz::resourcemanager::v1::GetFolderRequest,
                    tarvon::rozuz::resourcemanager::v1::Folder>;
  using List = Paged<"List", tarvon::rozuz::resourcemanager::v1::ListFoldersRequest,
                     tarvon::rozuz::resourcemanager::v1::ListFoldersResponse,
                     tarvon::rozuz::resourcemanager::v1::Folder>;
  using Create = Op<"Create", tarvon::rozuz::resourcemanager::v1::CreateFolderRequest,
                    tarvon::rozuz::resourcemanager::v1::CreateFolderMetadata,
                    tarvon::rozuz::resourcemanager::v1::Folder, "folder_id">;
  using Update = Op<"Update", tarvon::rozuz::resourcemanager::v1::UpdateFolderRequest,
                    tarvon::rozuz::resourcemanager::v1::UpdateFolderMetadata,
                    tarvon::rozuz::resourcemanager::v1::Folder, "folder_id">;
  using Delete = Op<"Delete", tarvon::rozuz::resourcemanager::v1::DeleteFolderRequest,
                    tarvon::rozuz::resourcemanager::v1::DeleteFolderMetadata,
                    google::protobuf::Empty, "folder_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::resourcemanager::v1::ListFolderOperationsRequest,
            tarvon::rozuz::resourcemanager::v1::ListFolderOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using ListAccessPolicyBindings =
      Paged<"ListAccessPolicyBindings", tarvon::rozuz::access::ListAccessPolicyBindingsRequest,
            tarvon::rozuz::access::ListAccessPolicyBindingsResponse,
            tarvon::rozuz::access::AccessPolicyBinding>;
  using BindAccessPolicy = Op<"BindAccessPolicy", tarvon::rozuz::access::BindAccessPolicyRequest,
                              tarvon::rozuz::access::BindAccessPolicyMetadata,
                              tarvon::rozuz::access::BindAccessPolicyResponse>;
  using UnbindAccessPolicy =
      Op<"UnbindAccessPolicy", tarvon::rozuz::access::UnbindAccessPolicyRequest,
         tarvon::rozuz::access::UnbindAccessPolicyMetadata,
         tarvon::rozuz::access::UnbindAccessPolicyResponse>;
  using UpdateAccessPolicyBindingParameters =
      Op<"UpdateAccessPolicyBindingParameters",
         tarvon::rozuz::access::UpdateAccessPolicyBindingParametersRequest,
         tarvon::rozuz::access::UpdateAccessPolicyBindingParametersMetadata,
         tarvon::rozuz::access::UpdateAccessPolicyBindingParametersResponse>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListOperations, ListAccessBindings,
                       SetAccessBindings, UpdateAccessBindings, ListAccessPolicyBindings,
                       BindAccessPolicy, UnbindAccessPolicy, UpdateAccessPolicyBindingParameters>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"Folder", "rozuz_id", Scope::kCloud};
};
using FolderClient = Client<FolderService>;
using FolderResolver = NameResolver<FolderService>;

using Services = std::tuple<RozuzService, FolderService>;

}  // namespace tq::sdk::services::resourcemanager
