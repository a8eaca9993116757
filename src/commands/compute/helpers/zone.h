// The zone of a new compute resource.
#pragma once

#include <string>

#include "commands/kit/run_services.h"

namespace tq::commands::compute::helpers {

// The profile's override zone when set (logging "Zone '<given>' is not supported, using
// '<override>' instead." when another zone was asked for), else `zone`, else the profile's
// default compute zone, which may be empty: the caller decides what an empty zone means.
std::string ZoneWithFallbacks(kit::Run& run, const std::string& zone);

}  // namespace tq::commands::compute::helpers
