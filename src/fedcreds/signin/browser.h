// Opening a URL in the user's web browser.
#pragma once

#include <string>

#include "lib/errors/errors.h"

namespace tq::fedcreds::signin {

// Runs "xdg-open <url>" (no shell, so the URL reaches it whole) and waits
// for it; a failure to start it or a non-zero exit is an error.
lib::errors::Error OpenURL(const std::string& url);

// Whether a browser can be opened at all; always none here, so that runs
// that never open one (a cached or refreshed token) are not refused.
lib::errors::Error CheckOpenInBrowserAvailability();

}  // namespace tq::fedcreds::signin
