#include "commands/kit/sdk_operation.h"

namespace tq::commands::kit {

namespace errs = lib::errors;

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

errs::Error SdkOperation::Wait(const framework::Context& ctx) {
  // The run's context ends the polling through the call context.
  auto [call_ctx, cancel] = call_ctx_.WithCancel();
  auto link = ctx.OnDone(cancel);
  errs::Error err;
  if (kind_ == nullptr || last_.done()) {
    auto response = op_->Wait(call_ctx);
    last_ = op_->Proto();
    if (!response.ok()) err = response.error();
  } else if (auto finished = sdk::operation::PollUntilDone(call_ctx, ID(), kind_->poll,
                                                           sdk::operation::DefaultInterval());
             !finished.ok()) {
    err = finished.error();
  } else {
    last_ = *finished;
    if (errs::Error status = sdk::operation::OperationError(last_)) {
      err = errs::Errorf("operation (id=%s) failed: %w", ID(), status);
    } else if (auto done = sdk::operation::Operation::New(std::move(*finished), kind_);
               !done.ok()) {
      err = done.error();
    } else {
      *op_ = std::move(*done);
      err = op_->Err();
    }
  }
  link.reset();
  cancel();
  return err;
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
