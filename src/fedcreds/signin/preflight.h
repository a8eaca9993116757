// A quick look whether the federation exists before the browser opens.
#pragma once

#include <string>

#include "fedcreds/base/context.h"
#include "fedcreds/http/http.h"
#include "lib/errors/errors.h"
#include "lib/log/logger.h"

namespace tq::fedcreds::signin {

// GET <base>/federations/<id>?start=true (10-second limit, no redirects
// followed): true only for a 404 answer; a failed request counts as not 404.
bool FederationPreflightNotFound(const base::Context& ctx, http::Client& client,
                                 const std::string& base_url, const std::string& federation_id,
                                 const lib::log::Logger& logger);

// "Federation '%s' not found at federation endpoint '%s': ..." with the
// endpoint stripped of its scheme and trailing slashes.
lib::errors::Error FederationNotFoundError(const std::string& federation_id,
                                           const std::string& endpoint);

}  // namespace tq::fedcreds::signin
