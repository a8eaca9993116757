// The key-management services. Rows written by tq_services_rowgen from the schema.
#pragma once

#include <string_view>

#include "google/protobuf/empty.pb.h"
#include "sdk/services/client.h"
#include "sdk/services/resolver.h"
#include "sdk/services/rpc.h"
#include "tarvon/rozuz/access/access.pb.h"
#include "tarvon/rozuz/kms/v1/symmetric_key.pb.h"
#include "tarvon/rozuz/kms/v1/symmetric_key_service.pb.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::sdk::services::kms {

struct SymmetricKeyService {
  static constexpr std::string_view kName = "tarvon.rozuz.kms.v1.SymmetricKeyService";
  using Create =
      Op<"Create", tarvon::rozuz::kms::v1::CreateSymmetricKeyRequest,
         tarvon::rozuz::kms::v1::CreateSymmetricKeyMetadata, tarvon::rozuz::kms::v1::SymmetricKey>;
  using Get = Unary<"Get", tarvon::rozuz::kms::v1::GetSymmetricKeyRequest,
                    tarvon::rozuz::kms::v1::SymmetricKey>;
  using List = Paged<"List", tarvon::rozuz::kms::v1::ListSymmetricKeysRequest,
                     tarvon::rozuz::kms::v1::ListSymmetricKeysResponse,
                     tarvon::rozuz::kms::v1::SymmetricKey>;
  using ListVersions =
      Paged<"ListVersions", tarvon::rozuz::kms::v1::ListSymmetricKeyVersionsRequest,
            tarvon::rozuz::kms::v1::ListSymmetricKeyVersionsResponse,
            tarvon::rozuz::kms::v1::SymmetricKeyVersion>;
  using Update =
      Op<"Update", tarvon::rozuz::kms::v1::UpdateSymmetricKeyRequest,
         tarvon::rozuz::kms::v1::UpdateSymmetricKeyMetadata, tarvon::rozuz::kms::v1::SymmetricKey>;
  using Delete =
      Op<"Delete", tarvon::rozuz::kms::v1::DeleteSymmetricKeyRequest,
         tarvon::rozuz::kms::v1::DeleteSymmetricKeyMetadata, tarvon::rozuz::kms::v1::SymmetricKey>;
  using SetPrimaryVersion =
      Op<"SetPrimaryVersion", tarvon::rozuz::kms::v1::SetPrimarySymmetricKeyVersionRequest,
         tarvon::rozuz::kms::v1::SetPrimarySymmetricKeyVersionMetadata,
         tarvon::rozuz::kms::v1::SymmetricKey>;
  using ScheduleVersionDestruction =
      Op<"ScheduleVersionDestruction",
         tarvon::rozuz::kms::v1::ScheduleSymmetricKeyVersionDestructionRequest,
         tarvon::rozuz::kms::v1::ScheduleSymmetricKeyVersionDestructionMetadata,
         tarvon::rozuz::kms::v1::SymmetricKeyVersion>;
  using CancelVersionDestruction =
      Op<"CancelVersionDestruction",
         tarvon::rozuz::kms::v1::CancelSymmetricKeyVersionDestructionRequest,
         tarvon::rozuz::kms::v1::CancelSymmetricKeyVersionDestructionMetadata,
         tarvon::rozuz::kms::v1::SymmetricKeyVersion>;
  using Rotate =
      Op<"Rotate", tarvon::rozuz::kms::v1::RotateSymmetricKeyRequest,
         tarvon::rozuz::kms::v1::RotateSymmetricKeyMetadata, tarvon::rozuz::kms::v1::SymmetricKey>;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::kms::v1::ListSymmetricKeyOperationsRequest,
            tarvon::rozuz::kms::v1::ListSymmetricKeyOperationsResponse,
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
  using Rpcs = RpcList<Create, Get, List, ListVersions, Update, Delete, SetPrimaryVersion,
                       ScheduleVersionDestruction, CancelVersionDestruction, Rotate, ListOperations,
                       ListAccessBindings, SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"SymmetricKey", "folder_id", Scope::kFolder};
};
using SymmetricKeyClient = Client<SymmetricKeyService>;
using SymmetricKeyResolver = NameResolver<SymmetricKeyService>;

using Services = std::tuple<SymmetricKeyService>;

}  // namespace tq::sdk::services::kms
