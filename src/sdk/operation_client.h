// The client of the operation service: read an operation again, or cancel it.
#pragma once

#include <memory>

#include "lib/errors/result.h"
#include "sdk/connector.h"
#include "tarvon/rozuz/operation/operation.pb.h"
#include "tarvon/rozuz/operation/operation_service.pb.h"

namespace tq::sdk {

inline constexpr char kOperationGet[] = "tarvon.rozuz.operation.OperationService.Get";
inline constexpr char kOperationCancel[] = "tarvon.rozuz.operation.OperationService.Cancel";

class OperationClient {
 public:
  explicit OperationClient(std::shared_ptr<const Connector> connector)
      : connector_(std::move(connector)) {}

  // The operation, or the call's error (a connector error unchanged, before
  // anything is sent).
  lib::errors::Result<tarvon::rozuz::operation::Operation> Get(
      const Context& ctx, const tarvon::rozuz::operation::GetOperationRequest& request,
      const CallOptions& options = {}) const;
  // The operation as it reads after the cancel request.
  lib::errors::Result<tarvon::rozuz::operation::Operation> Cancel(
      const Context& ctx, const tarvon::rozuz::operation::CancelOperationRequest& request,
      const CallOptions& options = {}) const;

 private:
  std::shared_ptr<const Connector> connector_;
};

}  // namespace tq::sdk
