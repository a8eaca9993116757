// Which addresses the self-update may fetch from: https anywhere, plain http only on the
// loopback interface (local release servers in tests).
#pragma once

#include <string_view>

#include "lib/errors/errors.h"

namespace tq::components {

// Nothing when `url` may be fetched; otherwise an error naming it.
lib::errors::Error CheckSource(std::string_view url);

// True for an http:// address whose host is 127.0.0.0/8, "localhost" or [::1].
bool IsLoopbackHTTP(std::string_view url);

}  // namespace tq::components
