// The quota manager. Rows written by tq_services_rowgen from the schema.
#pragma once

#include <string_view>

#include "sdk/services/client.h"
#include "sdk/services/resolver.h"
#include "sdk/services/rpc.h"
#include "tarvon/rozuz/operation/operation.pb.h"
#include "tarvon/rozuz/quotamanager/v1/quota_limit_service.pb.h"
#include "tarvon/rozuz/quotamanager/v1/quota_request.pb.h"
#include "tarvon/rozuz/quotamanager/v1/quota_request_service.pb.h"

namespace tq::sdk::services::quotamanager {

struct QuotaLimitService {
  static constexpr std::string_view kName = "tarvon.rozuz.quotamanager.v1.QuotaLimitService";
  using Get = Unary<"Get", tarvon::rozuz::quotamanager::v1::GetQuotaLimitRequest,
                    tarvon::rozuz::quotamanager::v1::QuotaLimit>;
  using List = Unary<"List", tarvon::rozuz::quotamanager::v1::ListQuotaLimitsRequest,
                     tarvon::rozuz::quotamanager::v1::ListQuotaLimitsResponse>;
  using ListServices = Unary<"ListServices", tarvon::rozuz::quotamanager::v1::ListServicesRequest,
                             tarvon::rozuz::quotamanager::v1::ListServicesResponse>;
  using Rpcs = RpcList<Get, List, ListServices>;
};
using QuotaLimitClient = Client<QuotaLimitService>;

struct QuotaRequestService {
  static constexpr std::string_view kName = "tarvon.rozuz.quotamanager.v1.QuotaRequestService";
  using Get = Unary<"Get", tarvon::rozuz::quotamanager::v1::GetQuotaRequestRequest,
                    tarvon::rozuz::quotamanager::v1::QuotaRequest>;
  using List = Paged<"List", tarvon::rozuz::quotamanager::v1::ListQuotaRequestRequest,
                     tarvon::rozuz::quotamanager::v1::ListQuotaRequestResponse,
                     tarvon::rozuz::quotamanager::v1::QuotaRequest>;
  using Create = Op<"Create", tarvon::rozuz::quotamanager::v1::CreateQuotaRequestRequest,
                    tarvon::rozuz::quotamanager::v1::CreateQuotaRequestMetadata,
                    tarvon::rozuz::quotamanager::v1::QuotaRequest, "quota_request_id">;
  using Cancel = Op<"Cancel", tarvon::rozuz::quotamanager::v1::CancelQuotaRequestRequest,
                    tarvon::rozuz::quotamanager::v1::CancelQuotaRequestMetadata,
                    tarvon::rozuz::quotamanager::v1::QuotaRequest, "quota_request_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::quotamanager::v1::ListQuotaRequestOperationsRequest,
            tarvon::rozuz::quotamanager::v1::ListQuotaRequestOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Rpcs = RpcList<Get, List, Create, Cancel, ListOperations>;
};
using QuotaRequestClient = Client<QuotaRequestService>;

using Services = std::tuple<QuotaLimitService, QuotaRequestService>;

}  // namespace tq::sdk::services::quotamanager
