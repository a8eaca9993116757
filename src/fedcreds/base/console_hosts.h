// Host names of the platform's web console, which users sometimes give as
// their federation endpoint, mapped to the sign-in host of the same
// installation.
#pragma once

#include <optional>
#include <string>

namespace tq::fedcreds::base {

// The sign-in host for a web-console host; nullopt for any other name.
std::optional<std::string> SignInHostOf(const std::string& endpoint);

}  // namespace tq::fedcreds::base
