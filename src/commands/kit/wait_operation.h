// Waiting for the operation of a mutating compute call and turning its outcome into the command's
// result.
#pragma once

#include "commands/kit/run_services.h"
#include "framework/value.h"
#include "lib/errors/result.h"
#include "sdk/operation.h"

namespace tq::commands::kit {

struct WaitPolicy {
  // A done operation whose wait failed otherwise but whose response is google.protobuf.Empty
  // counts as a success.
  bool done_with_empty_succeeds = true;
};

// Under `async` the operation message itself, at once. Otherwise waits with the framework's
// progress output and returns the response message, nothing when it is google.protobuf.Empty or
// absent. A failed operation gives "operation (id=<id>) failed: <status>" inside an operation
// error carrying the ID; a done operation whose wait failed otherwise but whose response is Empty
// counts as success; any other failure is the waiter's error inside an operation error.
lib::errors::Result<framework::Value> WaitOperation(Run& run, bool async,
                                                    sdk::operation::Operation& op,
                                                    const WaitPolicy& policy = {});

template <class M, class R>
lib::errors::Result<framework::Value> WaitOperation(Run& run, bool async,
                                                    sdk::operation::TypedOperation<M, R>& op,
                                                    const WaitPolicy& policy = {}) {
  return WaitOperation(run, async, op.Abstract(), policy);
}

}  // namespace tq::commands::kit
