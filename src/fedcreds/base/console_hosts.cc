#include "fedcreds/base/console_hosts.h"

#include <map>

namespace tq::fedcreds::base {

std::optional<std::string> SignInHostOf(const std::string& endpoint) {
  // Deployment configuration: three console names of the main installation,
  // three of pre-production, one of the regional installation.
  static const std::map<std::string, std::string> kTable = {
      {"console.rozuz.tarvon.cloud", "auth.rozuz.tarvon.cloud"},
      {"console-rozuz.tarvon.cloud", "auth.rozuz.tarvon.cloud"},
      {"rozuz.tarvon.cloud", "auth.rozuz.tarvon.cloud"},
      {"console-preprod.rozuz.tarvon.cloud", "auth-preprod.rozuz.tarvon.cloud"},
      {"console-rozuz.preprod.tarvon.cloud", "auth-preprod.rozuz.tarvon.cloud"},
      {"rozuz.preprod.tarvon.cloud", "auth-preprod.rozuz.tarvon.cloud"},
      {"console.rozuz.tarvon.eu", "auth.rozuz.tarvon.eu"},
  };
  auto it = kTable.find(endpoint);
  if (it == kTable.end()) return std::nullopt;
  return it->second;
}

}  // namespace tq::fedcreds::base
