#include "sdk/operation_client.h"

namespace tq::sdk {

namespace errs = lib::errors;
namespace op = tarvon::rozuz::operation;

errs::Result<op::Operation> OperationClient::Get(const Context& ctx,
                                                 const op::GetOperationRequest& request,
                                                 const CallOptions& options) const {
  op::Operation response;
  if (auto err = Invoke(*connector_, ctx, kOperationGet, request, &response, options)) return err;
  return response;
}

errs::Result<op::Operation> OperationClient::Cancel(const Context& ctx,
                                                    const op::CancelOperationRequest& request,
                                                    const CallOptions& options) const {
  op::Operation response;
  if (auto err = Invoke(*connector_, ctx, kOperationCancel, request, &response, options)) {
    return err;
  }
  return response;
}

}  // namespace tq::sdk
