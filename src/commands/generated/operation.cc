#include "commands/generated/operation.h"

#include "lib/gofmt/time_format.h"

namespace tq::commands::generated {

output::Result SetMessage(const CommandSet& set, output::MessagePtr message) {
  output::Result r = output::Result::Message(std::move(message), output::View::kView);
  r.set_overlay(set.overlay());
  return r;
}

framework::Value ViewOperation::Metadata() const {
  auto md = std::make_shared<framework::OperationMetadata>();
  md->id = op_.ID();
  md->description = op_.Description();
  md->created_by = op_.CreatedBy();
  // The record's time prints like a Go time: RFC 3339 with nanoseconds, in UTC.
  md->created_at = lib::gofmt::FormatTime(
      lib::gofmt::InUtc(std::chrono::time_point_cast<std::chrono::nanoseconds>(op_.CreatedAt())),
      lib::gofmt::kRfc3339Nano);
  if (op_.Metadata() != nullptr) {
    std::shared_ptr<google::protobuf::Message> copy(op_.Metadata()->New());
    copy->CopyFrom(*op_.Metadata());
    md->metadata = SetMessage(*set_, std::move(copy));
  }
  return std::shared_ptr<const framework::OperationMetadata>(md);
}

lib::errors::Error ViewOperation::Wait(const framework::Context& ctx) {
  // The run's context ends the polling through the call context.
  auto [call_ctx, cancel] = call_ctx_.WithCancel();
  auto link = ctx.OnDone(cancel);
  auto response = op_.Wait(call_ctx);
  link.reset();
  cancel();
  if (!response.ok()) return response.error();
  return {};
}

framework::Value ViewOperation::Result() const {
  framework::OperationResult result;
  result.metadata = std::any_cast<std::shared_ptr<const framework::OperationMetadata>>(Metadata());
  std::shared_ptr<google::protobuf::Message> response =
      op_.Done() && !op_.Err() ? op_.Response() : nullptr;
  if (response) result.response = SetMessage(*set_, std::move(response));
  return result;
}

}  // namespace tq::commands::generated
