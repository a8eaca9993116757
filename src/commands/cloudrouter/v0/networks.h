// The network values of the routing-instance commands: id=NET,zone=ZONE,ipv4-prefixes=[A,B].
#pragma once

#include <string>
#include <vector>

#include "lib/errors/result.h"

namespace tq::commands::cloudrouter::v0 {

// One network with its zones in the order given.
struct Network {
  struct Zone {
    std::string id;
    std::vector<std::string> prefixes;
  };
  std::string id;
  std::vector<Zone> zones;
};

// The values in order; values naming a network seen before add a zone to it. The first refused
// value ends it ("flag --vpc-net - id is missing", "... zone is missing", "... v4cidrs is
// missing").
lib::errors::Result<std::vector<Network>> ParseNetworks(const std::vector<std::string>& values);

}  // namespace tq::commands::cloudrouter::v0
