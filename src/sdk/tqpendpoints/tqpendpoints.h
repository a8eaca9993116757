// Endpoints of the platform's private API in its well-known installations:
// the built-in tables and the map from installation name to domain, sign-in
// host and tables.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/endpoints.h"

namespace tq::sdk::tqpendpoints {

// The tables of one kind (stable or unstable), by their YAML key ("Prod",
// "PreProd", "Kesh", "Kz", ...).
class EndpointTables {
 public:
  enum class Kind { kStable, kUnstable };

  // Decodes the kind's built-in files. A built-in file that does not decode
  // is a programmer's error.
  static const EndpointTables& Get(Kind kind);

  // The table of `key`, or null for a key of no table of this kind.
  const PrefixToEndpoint* Table(std::string_view key) const;
  // A resolver over the table of `key` alone (no domain defaults); null for
  // an unknown key.
  std::shared_ptr<PrefixEndpointsResolver> TableResolver(std::string_view key) const;

  // A resolver over the installation's map: the domain defaults overridden by
  // its stable table (and, for the unstable kind, by its unstable table on
  // top). Null for a name of no installation.
  std::shared_ptr<PrefixEndpointsResolver> ByName(std::string_view name) const;
  // The same for the first installation (in table order) with the domain,
  // leading and trailing dots removed; the domain defaults alone when none
  // has it. The domain must not be empty (a programmer's error).
  std::shared_ptr<PrefixEndpointsResolver> ByDomain(std::string_view domain) const;

  // Decodes one YAML table file into these tables; keys of no table are ignored.
  bool Decode(std::string_view yaml, std::string* error);

 private:
  explicit EndpointTables(Kind kind) : kind_(kind) {}
  // The installation's map of this kind.
  PrefixToEndpoint Build(const std::string& domain, const std::string& stable_key,
                         const std::string& unstable_key, bool lab) const;

  Kind kind_;
  std::map<std::string, PrefixToEndpoint, std::less<>> tables_;
};

bool IsWellKnownEnvironment(std::string_view name);
// The installation's domain, or empty.
std::string WellKnownEnvironmentDomain(std::string_view name);
// The installation's sign-in host (with its port where it has one), or empty.
std::string WellKnownFederationEndpoint(std::string_view name);
// Every installation name, in table order.
std::vector<std::string> WellKnownEnvironments();

// The eight private-API defaults of any domain (port 443).
PrefixToEndpoint DefaultStableDomainEndpoints(std::string_view domain);
// The fifteen endpoints of a hardware lab in `domain`.
PrefixToEndpoint HardwareLabEndpoints(std::string_view domain);

}  // namespace tq::sdk::tqpendpoints
