// Middleware that give each unary call an idempotency key and request ids.
#pragma once

#include <memory>

#include "sdk/call.h"

namespace tq::sdk {

inline constexpr char kIdempotencyKey[] = "idempotency-key";
inline constexpr char kRequestId[] = "x-request-id";
inline constexpr char kClientTraceId[] = "x-client-trace-id";
inline constexpr char kServerTraceId[] = "x-server-trace-id";

// Adds a random "idempotency-key" unless the call carries one. The key is
// part of the call's metadata, so gRPC's own retries resend the same key.
std::shared_ptr<Middleware> IdempotencyMiddleware();

// Sets "x-request-id" and "x-client-trace-id" to one value each (the
// caller's first value, else a random one) and wraps a failure into
// ErrorWithRequestIDs with the ids the server replied (header first, then
// trailer; the ids sent otherwise).
std::shared_ptr<Middleware> RequestIdMiddleware();

}  // namespace tq::sdk
