// The flat form of endpoints by which calls are routed: method-name prefix to address and dial
// options. The endpoint tree converts to and from it (convert.h); profiles hold it as merged
// from their sources.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tq::endpointtree {

// Dial options of an endpoint, in the order given; of plaintext and skip-verification the
// later one wins.
enum class EndpointOption { kPlaintext, kSkipTLSVerify };

struct EndpointParams {
  std::string address;
  std::vector<EndpointOption> options;
  friend bool operator==(const EndpointParams&, const EndpointParams&) = default;
};

// Method-name prefix to endpoint.
using PrefixMap = std::map<std::string, EndpointParams>;

}  // namespace tq::endpointtree
