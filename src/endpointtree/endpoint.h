// One endpoint of the private API: where the services of a place of the endpoint tree are
// dialled and how.
#pragma once

#include <memory>
#include <string>

namespace tq::endpointtree {

struct Endpoint {
  std::string address;     // host and port; must not be empty where it is set
  bool plaintext = false;  // no TLS
  bool insecure = false;   // TLS without verifying the server's certificate

  friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// Places of a tree refer to records; many places may share one. A record is never changed once
// a tree refers to it: callers replace references instead. Null means unset.
using EndpointRef = std::shared_ptr<const Endpoint>;

}  // namespace tq::endpointtree
