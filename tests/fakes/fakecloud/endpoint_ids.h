// The endpoint ids under which discovery lists the platform's services: every
// id the client routes by, plus the ones it asks for one at a time.
#pragma once

#include <string>
#include <vector>

namespace tq::fakes {

const std::vector<std::string>& KnownEndpointIds();

}  // namespace tq::fakes
