// An SDK operation as the framework's operation waiter sees it: polled through the run's call
// context, its result an OperationResult whose response is the unpacked message of the pool
// (std::shared_ptr<const google::protobuf::Message>, null when the operation has none). The
// last polled state is kept, also when the operation failed, so the caller can read how it
// ended.
#pragma once

#include <memory>

#include "framework/opwait.h"
#include "sdk/context.h"
#include "sdk/operation.h"

namespace tq::commands::kit {

class SdkOperation final : public framework::AbstractOperation {
 public:
  // `op` must outlive this adapter. With `kind` (the operation's metadata and response types
  // and its poll) the adapter polls itself and keeps the final state, a failed one included,
  // and a successful end becomes `op`'s state; without it the adapter waits through `op`.
  SdkOperation(sdk::operation::Operation* op, sdk::Context call_ctx,
               std::shared_ptr<const sdk::operation::Concretization> kind = nullptr)
      : op_(op), call_ctx_(std::move(call_ctx)), kind_(std::move(kind)), last_(op->Proto()) {}

  std::string ID() const override { return op_->ID(); }
  // The OperationMetadata record of the operation.
  framework::Value Metadata() const override;
  lib::errors::Error Wait(const framework::Context& ctx) override;
  framework::Value Result() const override;

  // The operation as last seen: the call's reply, or the final poll.
  const sdk::operation::OperationProto& Last() const { return last_; }

 private:
  sdk::operation::Operation* op_;
  sdk::Context call_ctx_;
  std::shared_ptr<const sdk::operation::Concretization> kind_;
  sdk::operation::OperationProto last_;
};

}  // namespace tq::commands::kit
