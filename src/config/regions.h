// The regions table: per region, the addresses that a profile of that region uses by default.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq::config {

struct RegionParams {
  std::string init_oauth_token_url;
  std::string public_api_endpoint;
  std::string federation_endpoint;
  std::string tracing_endpoint;
  std::vector<std::string> container_registry_hostnames;
  std::string docs_base_url;
  std::string mqtt_endpoint;
};

using RegionParamsMap = std::map<std::string, RegionParams, std::less<>>;

// Rows "ru", "cii", "kz", "mdb" and "preprod"; fixed for the life of the process.
const RegionParamsMap& Regions();

// The row of `region`, or null.
const RegionParams* FindRegion(std::string_view region);

// The build's region when a profile names none.
inline constexpr char kDefaultRegion[] = "ru";

// The federation that profiles synthesised for well-known installations sign in with.
inline constexpr char kDefaultFederationID[] = "fe9staff0fed0rozuz01";

// What profile selection knows about a well-known installation of the platform.
struct WellKnownInstallation {
  std::string fed_host;  // host (and port) of its federated sign-in service; may be empty
};

// Looks an installation up by name; nullopt when the name is none. The SDK's installation
// table is the source; until it is plugged in, DefaultInstallations() answers.
using InstallationLookup =
    std::function<std::optional<WellKnownInstallation>(std::string_view name)>;

// The public installations whose regions the table knows ("prod", "preprod", "kz", "cii",
// "mdb") plus the internal "testing" installation, which has no row.
std::optional<WellKnownInstallation> DefaultInstallations(std::string_view name);

}  // namespace tq::config
