// The cross-process lock of a token store: an exclusive flock on the store
// path plus ".lock", tried every 100 ms.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "fedcreds/base/context.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"

namespace tq::fedcreds::store {

// Unlocks (or does nothing when the run goes on without the lock).
using Release = std::function<void()>;

// One wait for the lock at `lock_path`, bounded by `timeout` and `ctx`. Fails
// with the context's error when it ends first. A lock file that cannot be
// created or locked is logged ("token store lock is unavailable, continuing
// without it") and the wait succeeds with a release that does nothing; `held`, when given, tells
// whether the lock was really taken.
lib::errors::Result<Release> WaitTokenStoreLock(const base::Context& ctx,
                                                const std::string& lock_path,
                                                std::chrono::nanoseconds timeout,
                                                const lib::log::Logger& logger,
                                                bool* held = nullptr);

// Waits 1 second; then, while `ctx` runs, writes the waiting message to
// `err_out` once and waits up to 1 hour. Fails with "failed to wait for
// another process to finish authentication: %w" around the caller's
// cancellation or "context deadline exceeded".
lib::errors::Result<Release> LockTokenStore(const base::Context& ctx, const std::string& lock_path,
                                            const lib::log::Logger& logger, std::ostream& err_out,
                                            bool* held = nullptr);

}  // namespace tq::fedcreds::store
