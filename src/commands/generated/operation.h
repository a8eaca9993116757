// An SDK operation as the framework's waiter sees it, with the results of a generated command:
// the metadata record carries the view-backed metadata message, the result the view-backed
// response (absent under --async and when the operation has none).
#pragma once

#include "commands/generated/set.h"
#include "framework/opwait.h"
#include "sdk/context.h"
#include "sdk/operation.h"

namespace tq::commands::generated {

class ViewOperation final : public framework::AbstractOperation {
 public:
  // `set` must outlive the adapter.
  ViewOperation(sdk::operation::Operation op, sdk::Context call_ctx, const CommandSet* set)
      : op_(std::move(op)), call_ctx_(std::move(call_ctx)), set_(set) {}

  std::string ID() const override { return op_.ID(); }
  // A std::shared_ptr<const framework::OperationMetadata> whose metadata is an output::Result.
  framework::Value Metadata() const override;
  lib::errors::Error Wait(const framework::Context& ctx) override;
  // A framework::OperationResult.
  framework::Value Result() const override;

 private:
  sdk::operation::Operation op_;
  sdk::Context call_ctx_;
  const CommandSet* set_;
};

// A message of the set's views as a result.
output::Result SetMessage(const CommandSet& set, output::MessagePtr message);

}  // namespace tq::commands::generated
