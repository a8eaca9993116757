// IDs of the placement, host-group, GPU-cluster and reserved-pool references of instance create
// and update, given by ID or by name.
#pragma once

#include <string>
#include <string_view>

#include "commands/kit/run_services.h"
#include "lib/errors/result.h"

namespace tq::commands::compute::helpers {

// An empty `name` gives `id` unchanged without any request. Otherwise the name is resolved in
// the profile's folder by the resolver of `kind` ("placement-group", "host-group", "gpu-cluster",
// "reserved-instance-pool") and wins over `id`; its failures come back unchanged. Another kind
// stops the process with "unsupported compute name resolver".
lib::errors::Result<std::string> ResolveComputeName(kit::Run& run, const std::string& id,
                                                    const std::string& name, std::string_view kind);

}  // namespace tq::commands::compute::helpers
