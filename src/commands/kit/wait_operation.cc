#include "commands/kit/wait_operation.h"

#include "commands/kit/results.h"
#include "commands/kit/sdk_operation.h"
#include "framework/clierrors.h"
#include "commands/kit/syncer.h"

namespace tq::commands::kit {

namespace errs = lib::errors;
namespace pb = google::protobuf;

namespace {

constexpr char kEmptyType[] = "google.protobuf.Empty";

bool DoneWithEmptyResponse(const sdk::operation::Operation& op) {
  if (!op.Done()) return false;
  auto response = op.RawResponse();
  return response.ok() && *response && (*response)->GetTypeName() == kEmptyType;
}

}  // namespace

errs::Result<framework::Value> WaitOperation(Run& run, bool async,
                                             sdk::operation::Operation& op,
                                             const WaitPolicy& policy) {
  if (async) return framework::Value(MessageResult(op.Proto()));

  Syncer syncer;
  framework::OperationWaiter waiter = syncer.Sync(run.ctx(), run.deps());
  SdkOperation adapter(&op, run.call_ctx());
  auto waited = waiter.Wait(adapter);
  if (!waited.ok()) {
    if (errs::Error status = sdk::operation::OperationError(op.Proto())) {
      return framework::NewOperationError(
          errs::Errorf("operation (id=%s) failed: %w", op.ID(), status), op.ID());
    }
    if (policy.done_with_empty_succeeds && !run.ctx().Done() && DoneWithEmptyResponse(op)) {
      return framework::Value();
    }
    return framework::NewOperationError(waited.error(), op.ID());
  }
  const auto* result = std::any_cast<framework::OperationResult>(&*waited);
  if (result == nullptr) return framework::Value();
  const auto* response = std::any_cast<std::shared_ptr<const pb::Message>>(&result->response);
  if (response == nullptr || !*response || (*response)->GetTypeName() == kEmptyType) {
    return framework::Value();
  }
  return framework::Value(output::Result::Message(*response));
}

}  // namespace tq::commands::kit
