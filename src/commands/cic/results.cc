#include "commands/cic/results.h"

#include "commands/generated/operation.h"
#include "commands/generated/set.h"
#include "commands/kit/wait_operation.h"
#include "framework/opwait.h"
#include "schema/pool.h"

namespace tq::commands::cic {

output::MessagePtr Dynamic(const google::protobuf::MessageLite& message) {
  return output::MessagePtr(schema::ToDynamic(message).release());
}

lib::errors::Result<framework::Value> Finish(kit::Call& c, sdk::operation::Operation op,
                                             const SetName& name, const Refetch& refetch) {
  const generated::CommandSet* set = generated::FindSet(name.service, name.version);
  if (set == nullptr) {
    // A build without the service's set prints the plain messages.
    auto waited = kit::WaitOperation(c.run, c.async(), op);
    if (!waited.ok()) return lib::errors::Errorf("waiting for operation: %w", waited.error());
    return waited;
  }
  generated::ViewOperation adapter(std::move(op), c.run.call_ctx(), set);
  std::vector<framework::Option> options;
  if (c.async()) options.push_back(framework::Async());
  auto waited = framework::NewOperationWaiter(c.run.ctx(), c.run.deps(), options).Wait(adapter);
  if (!waited.ok()) return lib::errors::Errorf("waiting for operation: %w", waited.error());
  framework::OperationResult result;
  if (const auto* done = std::any_cast<framework::OperationResult>(&*waited)) {
    result = *done;
  } else {
    result.metadata =
        std::any_cast<std::shared_ptr<const framework::OperationMetadata>>(adapter.Metadata());
  }
  // An operation that answers with nothing names the resource in its metadata.
  if (refetch) {
    result.response.reset();
    auto resource = refetch();
    if (!resource.ok()) return resource.error();
    if (*resource) result.response = generated::SetMessage(*set, std::move(*resource));
  }
  return framework::Value(result);
}

}  // namespace tq::commands::cic
