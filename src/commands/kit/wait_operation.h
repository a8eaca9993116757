// Waiting for the operation of a mutating call and turning its outcome into the command's
// result, in the family's wait policy.
#pragma once

#include <memory>
#include <string>

#include "commands/kit/run_services.h"
#include "framework/value.h"
#include "lib/errors/result.h"
#include "sdk/operation.h"

namespace tq::commands::kit {

struct WaitPolicy {
  // A done operation whose wait failed otherwise but whose response is google.protobuf.Empty
  // counts as a success.
  bool done_with_empty_succeeds = true;
  // The full name of the message an awaited operation must answer with; empty for any. Another
  // type fails with "unexpected response type: %s, but %s expected", none with "operation
  // response is missing".
  std::string expected_type = {};
  // Around any failure of the wait (the waiter's own error, as it comes) when set, e.g.
  // "sync operation: %w"; empty for the operation error that names a failed operation's status.
  std::string failure_wrap = {};
  // Nothing for a successful wait, whatever the response.
  bool discard = false;
  // The response as the operation's type URL names it (an unreadable one: "reading operation
  // response: %w"), not as the call declared it.
  bool response_as_named = false;
};

// The older-style commands' waiting: "sync operation: %w" around a failure, no leniency, the
// response as named. `discard` drops it.
WaitPolicy SyncPolicy(bool discard = false);

// Under `async` the operation message itself, at once. Otherwise waits with the framework's
// progress output and returns the response message, nothing when it is google.protobuf.Empty or
// absent. A failed operation gives "operation (id=<id>) failed: <status>" inside an operation
// error carrying the ID; a done operation whose wait failed otherwise but whose response is Empty
// counts as success (under the policy); any other failure is the waiter's error inside an
// operation error. `kind` lets the waiter see how the operation ended (OperationKind); without
// it the operation's own state is all it reads.
lib::errors::Result<framework::Value> WaitOperation(
    Run& run, bool async, sdk::operation::Operation& op, const WaitPolicy& policy = {},
    std::shared_ptr<const sdk::operation::Concretization> kind = nullptr);

// A call's operation as it comes: a call error comes back unchanged.
lib::errors::Result<framework::Value> WaitOperation(
    Run& run, bool async, lib::errors::Result<sdk::operation::Operation> op,
    const WaitPolicy& policy = {},
    std::shared_ptr<const sdk::operation::Concretization> kind = nullptr);

// The kind of an operation whose metadata and response are of the named types, polled through
// the run's SDK; null when the SDK cannot be had or the schema lacks a type.
std::shared_ptr<const sdk::operation::Concretization> OperationKind(
    Run& run, const std::string& metadata_type, const std::string& response_type);

template <class M, class R>
lib::errors::Result<framework::Value> WaitOperation(Run& run, bool async,
                                                    sdk::operation::TypedOperation<M, R>& op,
                                                    const WaitPolicy& policy = {}) {
  return WaitOperation(run, async, op.Abstract(), policy,
                       async ? nullptr : OperationKind(run, M().GetTypeName(), R().GetTypeName()));
}

template <class M, class R>
lib::errors::Result<framework::Value> WaitOperation(
    Run& run, bool async, lib::errors::Result<sdk::operation::TypedOperation<M, R>> op,
    const WaitPolicy& policy = {}) {
  if (!op.ok()) return op.error();
  return WaitOperation(run, async, *op, policy);
}

}  // namespace tq::commands::kit
