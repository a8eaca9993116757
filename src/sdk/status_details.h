// Helpers for the gRPC status of a failure: finding it in an error chain and
// rendering the details a server attached to it.
#pragma once

#include <utility>

#include "lib/errors/errors.h"
#include "lib/errors/status.h"

namespace tq::sdk {

// The status of a failure as the error layout needs it (call it qualified:
// lib::errors has a StatusFromError with a different fallback).
// No error: OK and true. The status answered by the first error of the chain
// that answers one: that status and true. Otherwise code Internal with the
// error's text, and false.
std::pair<lib::errors::StatusInfo, bool> StatusFromError(const lib::errors::Error& err);

// The details of `status` as text: the YAML of the typed details, warnings
// for details that cannot be read, then each debug info with its stack.
// Empty when there are no details.
std::string StatusDetailsDebugString(const lib::errors::StatusInfo& status);

}  // namespace tq::sdk
