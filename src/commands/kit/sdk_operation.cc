#include "commands/kit/sdk_operation.h"

namespace tq::commands::kit {

framework::Value SdkOperation::Metadata() const {
  auto md = std::make_shared<framework::OperationMetadata>();
  md->id = op_->ID();
  md->description = op_->Description();
  md->created_by = op_->CreatedBy();
  if (op_->Metadata() != nullptr) {
    std::shared_ptr<google::protobuf::Message> copy(op_->Metadata()->New());
    copy->CopyFrom(*op_->Metadata());
    md->metadata = std::shared_ptr<const google::protobuf::Message>(copy);
  }
  return std::shared_ptr<const framework::OperationMetadata>(md);
}

lib::errors::Error SdkOperation::Wait(const framework::Context& ctx) {
  // The run's context ends the polling through the call context.
  auto [call_ctx, cancel] = call_ctx_.WithCancel();
  auto link = ctx.OnDone(cancel);
  auto response = op_->Wait(call_ctx);
  link.reset();
  cancel();
  if (!response.ok()) return response.error();
  return {};
}

framework::Value SdkOperation::Result() const {
  framework::OperationResult result;
  result.metadata = std::any_cast<std::shared_ptr<const framework::OperationMetadata>>(Metadata());
  std::shared_ptr<google::protobuf::Message> response =
      op_->Done() && !op_->Err() ? op_->Response() : nullptr;
  if (response) result.response = std::shared_ptr<const google::protobuf::Message>(response);
  return result;
}

}  // namespace tq::commands::kit
