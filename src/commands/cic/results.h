// The end of every hand-written interconnect verb that starts an operation: wait (or not, under
// --async) and return the operation result the framework prints.
#pragma once

#include <functional>
#include <string>

#include "commands/kit/verb.h"
#include "framework/value.h"
#include "lib/errors/result.h"
#include "output/result.h"
#include "sdk/operation.h"

namespace tq::commands::cic {

// Reads the resource of an operation that answers with Empty (the static routes).
using Refetch = std::function<lib::errors::Result<output::MessagePtr>()>;

// The operation's metadata and its response, or with `refetch` what that reads in place of the
// response (also under --async); "waiting for operation: %w" when the wait fails.
lib::errors::Result<framework::Value> Finish(kit::Call& c, sdk::operation::Operation op,
                                             const Refetch& refetch = {});

// A typed message as a result of the interconnect set's views.
output::MessagePtr Dynamic(const google::protobuf::MessageLite& message);

}  // namespace tq::commands::cic
