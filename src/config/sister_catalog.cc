#include "config/sister_catalog.h"

#include <nlohmann/json.hpp>

#include "lib/errors/panic.h"

namespace tq::config {

// The text of sister_catalog.json, built into the program.
extern const char kLegacyCatalogJSON[];

bool ParseLegacyCatalog(std::string_view text, LegacyCatalog* out, std::string* error) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    *error = "not a JSON object";
    return false;
  }
  LegacyCatalog catalog;
  for (const auto& [name, value] : doc.items()) {
    if (!value.is_object()) {
      *error = "environment " + name + " is not an object";
      return false;
    }
    LegacyEnvironment& env = catalog[name];
    for (const auto& [key, member] : value.items()) {
      if (key == "federation" && member.is_string()) {
        env.federation = member.get<std::string>();
      } else if (key == "routes" && member.is_object()) {
        for (const auto& [route, address] : member.items()) {
          if (!address.is_string()) {
            *error = "route " + route + " of " + name + " is not a text";
            return false;
          }
          env.routes[route] = address.get<std::string>();
        }
      } else {
        *error = "unexpected member " + key + " of " + name;
        return false;
      }
    }
  }
  *out = std::move(catalog);
  return true;
}

const LegacyCatalog& LegacyEnvironments() {
  static const LegacyCatalog kCatalog = [] {
    LegacyCatalog catalog;
    std::string error;
    if (!ParseLegacyCatalog(kLegacyCatalogJSON, &catalog, &error)) {
      lib::errors::Panic("built-in environment catalog: " + error);
    }
    return catalog;
  }();
  return kCatalog;
}

std::vector<std::string> LegacyEnvironmentNames() {
  std::vector<std::string> names;
  for (const auto& [name, env] : LegacyEnvironments()) names.push_back(name);
  return names;
}

}  // namespace tq::config
