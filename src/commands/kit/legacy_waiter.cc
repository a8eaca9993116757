#include "commands/kit/legacy_waiter.h"

#include "commands/kit/run_services.h"
#include "framework/opwait.h"
#include "output/result.h"
#include "commands/kit/syncer.h"
#include "schema/pool.h"

namespace tq::commands::kit {
namespace {

namespace errors = lib::errors;
using sdk::operation::Operation;

// The SDK operation as the framework's waiter polls it.
class PolledOperation final : public framework::AbstractOperation {
 public:
  PolledOperation(Operation* op, sdk::Context call_ctx) : op_(op), call_ctx_(std::move(call_ctx)) {}
  std::string ID() const override { return op_->ID(); }
  framework::Value Metadata() const override { return {}; }
  errors::Error Wait(const framework::Context& ctx) override {
    // Ending the run's context ends the polling.
    auto [call_ctx, cancel] = call_ctx_.WithCancel();
    auto link = ctx.OnDone(cancel);
    auto response = op_->Wait(call_ctx);
    link.reset();
    cancel();
    if (!response.ok()) return response.error();
    return nullptr;
  }
  framework::Value Result() const override { return {}; }

 private:
  Operation* op_;
  sdk::Context call_ctx_;
};

}  // namespace

sdk::Context SyncContextOf(framework::Dependencies* deps) {
  RunServices* run = ServicesOf(deps);
  return run != nullptr ? run->CallContext() : sdk::Context::Background();
}

errors::Result<framework::Value> Waiter::Wait(OperationResult op) const {
  return Await(std::move(op), discard_);
}

errors::Result<framework::Value> Waiter::WaitEmpty(OperationResult op) const {
  return Await(std::move(op), true);
}

errors::Result<framework::Value> Waiter::Await(OperationResult op, bool discard) const {
  if (!op.ok()) return op.error();
  if (async_) {
    std::shared_ptr<const google::protobuf::Message> proto = schema::ToDynamic(op->Proto());
    return framework::Value(output::Result::Message(proto));
  }
  PolledOperation polled(&*op, call_ctx_);
  framework::OperationWaiter waiter = framework::NewOperationWaiter(ctx_, deps_);
  auto waited = waiter.Wait(polled);
  if (!waited.ok()) return errors::Errorf("sync operation: %w", waited.error());
  if (discard) return framework::Value();
  auto response = sdk::operation::OperationResponse(op->Proto());
  if (!response.ok()) return errors::Errorf("reading operation response: %w", response.error());
  const std::shared_ptr<google::protobuf::Message>& message = *response;
  if (message == nullptr || message->GetDescriptor()->full_name() == "google.protobuf.Empty") {
    return framework::Value();
  }
  return framework::Value(output::Result::Message(message));
}

void OperationSyncer::BindFlags(cli::FlagSet& fs) {
  fs.BoolVarP(&async_, kAsyncFlag, "", false, kAsyncUsage);
}

Waiter OperationSyncer::Sync(const framework::Context& ctx, framework::Dependencies* deps) const {
  return Waiter(ctx, SyncContextOf(deps), deps, async_, false);
}

}  // namespace tq::commands::kit
