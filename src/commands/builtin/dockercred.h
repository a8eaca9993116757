// The container tool's side of the registry credential helper: which registry addresses are the
// platform's, the address the tool asks about, and the answer in the helper protocol's JSON.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/result.h"

namespace tq::commands::builtin {

// The domain suffixes of the platform's container registries.
inline constexpr std::string_view kRegistrySuffixes[] = {
    ".cr.rozuz.tarvon.example",
    ".cr.rozuz-preprod.tarvon.example",
    ".cr.rozuz-internal.tarvon.example",
};

class UnsupportedRegistryError final : public lib::errors::Node {
 public:
  explicit UnsupportedRegistryError(std::string registry_url);
  const std::string& registry_url() const { return registry_url_; }

 private:
  std::string registry_url_;
};

// Whether `address` (a URL, or a host followed by an image path) names a platform registry:
// its lower-cased host is one of `extra_hosts` or ends with a registry suffix. An address that
// does not parse is none.
bool IsRegistry(std::string_view address, const std::vector<std::string>& extra_hosts);

// The registry address the tool wrote to the helper's input, without surrounding white space.
lib::errors::Result<std::string> ReadTargetRegistry(std::istream& in);

// {"URL":...,"Username":...,"Secret":...} without a line end; "URL" is left out when empty.
lib::errors::Error PrintRegistryCredentials(std::ostream& out, std::string_view url,
                                            std::string_view username, std::string_view secret);

}  // namespace tq::commands::builtin
