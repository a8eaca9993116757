// The run's credentials as the SDK takes them: the IAM-token step is an
// IamTokenMiddleware over an authenticator that reaches the token service at
// the endpoint the SDK's resolver gives for the token exchange.
// NoCredentials install no step at all. Build failures read "failed to get
// auth endpoint: %w" and "failed to create authenticator: %w" (the SDK wraps
// them once more). Credentials that take a logger get `logger` at build time.
#pragma once

#include <memory>

#include "lib/clock/clock.h"
#include "lib/log/logger.h"
#include "sdk/credentials/credentials.h"
#include "sdk/sdk.h"

namespace tq::sdk::middleware {

// `logger` serves the authenticator, its debug log and the middleware; `clock`
// (null: the system clock) decides whether a cached token is still valid.
std::shared_ptr<SdkCredentials> IamTokenCredentials(
    std::shared_ptr<credentials::Credentials> creds, lib::log::Logger logger = {},
    std::shared_ptr<lib::clock::Clock> clock = nullptr);

}  // namespace tq::sdk::middleware
