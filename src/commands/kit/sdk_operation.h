// An SDK operation as the framework's operation waiter sees it: polled through the run's call
// context, its result an OperationResult whose response is the unpacked message of the pool
// (std::shared_ptr<const google::protobuf::Message>, null when the operation has none).
#pragma once

#include "framework/opwait.h"
#include "sdk/context.h"
#include "sdk/operation.h"

namespace tq::commands::kit {

class SdkOperation final : public framework::AbstractOperation {
 public:
  // `op` must outlive this adapter.
  SdkOperation(sdk::operation::Operation* op, sdk::Context call_ctx)
      : op_(op), call_ctx_(std::move(call_ctx)) {}

  std::string ID() const override { return op_->ID(); }
  // The OperationMetadata record of the operation.
  framework::Value Metadata() const override;
  lib::errors::Error Wait(const framework::Context& ctx) override;
  framework::Value Result() const override;

 private:
  sdk::operation::Operation* op_;
  sdk::Context call_ctx_;
};

}  // namespace tq::commands::kit
