#include "commands/kit/wait_operation.h"

#include "commands/kit/results.h"
#include "commands/kit/sdk_operation.h"
#include "commands/kit/syncer.h"
#include "framework/clierrors.h"
#include "schema/pool.h"

namespace tq::commands::kit {

namespace errs = lib::errors;
namespace pb = google::protobuf;

namespace {

constexpr char kEmptyType[] = "google.protobuf.Empty";

bool DoneWithEmptyResponse(const sdk::operation::OperationProto& op) {
  if (!op.done()) return false;
  auto response = sdk::operation::OperationResponse(op);
  return response.ok() && *response && (*response)->GetDescriptor()->full_name() == kEmptyType;
}

// The type the operation names in its response, not the one the waiter decoded it as.
errs::Error CheckExpected(const sdk::operation::OperationProto& last, const WaitPolicy& policy) {
  if (policy.expected_type.empty()) return {};
  if (!last.has_response()) return framework::Newf("operation response is missing");
  const std::string& url = last.response().type_url();
  const std::string type = url.substr(url.rfind('/') + 1);
  if (type == policy.expected_type) return {};
  return framework::Newf("unexpected response type: %s, but %s expected", type,
                         policy.expected_type);
}

}  // namespace

WaitPolicy SyncPolicy(bool discard) {
  return WaitPolicy{.done_with_empty_succeeds = false,
                    .failure_wrap = "sync operation: %w",
                    .discard = discard,
                    .response_as_named = true};
}

std::shared_ptr<const sdk::operation::Concretization> OperationKind(
    Run& run, const std::string& metadata_type, const std::string& response_type) {
  auto sdk = run.SDK();
  if (!sdk.ok()) return nullptr;
  auto kind = std::make_shared<sdk::operation::Concretization>();
  kind->poll = sdk::operation::ServicePoll(*sdk);
  kind->metadata_type = schema::FindMessage(metadata_type);
  kind->response_type = schema::FindMessage(response_type);
  if (kind->metadata_type == nullptr || kind->response_type == nullptr) return nullptr;
  return kind;
}

errs::Result<framework::Value> WaitOperation(
    Run& run, bool async, errs::Result<sdk::operation::Operation> op, const WaitPolicy& policy,
    std::shared_ptr<const sdk::operation::Concretization> kind) {
  if (!op.ok()) return op.error();
  return WaitOperation(run, async, *op, policy, std::move(kind));
}

errs::Result<framework::Value> WaitOperation(
    Run& run, bool async, sdk::operation::Operation& op, const WaitPolicy& policy,
    std::shared_ptr<const sdk::operation::Concretization> kind) {
  if (async) return framework::Value(MessageResult(op.Proto()));

  Syncer syncer;
  framework::OperationWaiter waiter = syncer.Sync(run.ctx(), run.deps());
  SdkOperation adapter(&op, run.call_ctx(), std::move(kind));
  auto waited = waiter.Wait(adapter);
  if (!waited.ok()) {
    if (!policy.failure_wrap.empty()) return errs::Errorf(policy.failure_wrap, waited.error());
    // How the operation ended, as last polled: the waiter's own error wraps it twice over.
    if (errs::Error status = sdk::operation::OperationError(adapter.Last())) {
      return framework::NewOperationError(
          errs::Errorf("operation (id=%s) failed: %w", op.ID(), status), op.ID());
    }
    if (policy.done_with_empty_succeeds && !run.ctx().Done() &&
        DoneWithEmptyResponse(adapter.Last())) {
      if (errs::Error err = CheckExpected(adapter.Last(), policy)) return err;
      return framework::Value();
    }
    return framework::NewOperationError(waited.error(), op.ID());
  }
  if (errs::Error err = CheckExpected(adapter.Last(), policy)) return err;
  if (policy.discard) return framework::Value();
  if (policy.response_as_named) {
    auto named = sdk::operation::OperationResponse(adapter.Last());
    if (!named.ok()) return errs::Errorf("reading operation response: %w", named.error());
    if (*named == nullptr || (*named)->GetTypeName() == kEmptyType) return framework::Value();
    return framework::Value(output::Result::Message(*named));
  }
  const auto* result = std::any_cast<framework::OperationResult>(&*waited);
  const auto* response =
      result == nullptr ? nullptr
                        : std::any_cast<std::shared_ptr<const pb::Message>>(&result->response);
  const bool none = response == nullptr || !*response;
  if (none || (*response)->GetTypeName() == kEmptyType) return framework::Value();
  return framework::Value(output::Result::Message(*response));
}

}  // namespace tq::commands::kit
