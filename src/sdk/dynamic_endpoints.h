// The built-in table that ties API prefixes to discovery's endpoint ids.
#pragma once

#include <string>
#include <vector>

namespace tq::sdk {

struct DynamicEndpoint {
  const char* prefix;
  const char* endpoint_id;
};

// Every row; several prefixes may share an id.
const std::vector<DynamicEndpoint>& DynamicEndpoints();

}  // namespace tq::sdk
