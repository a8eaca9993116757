// The built-in catalog of the sister tool's well-known environments: per environment, its
// sign-in endpoint and its route table from dotted private-API names to addresses.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tq::config {

struct LegacyEnvironment {
  std::string federation;                     // may be empty
  std::map<std::string, std::string> routes;  // dotted name -> host:port
};

using LegacyCatalog = std::map<std::string, LegacyEnvironment, std::less<>>;

// Parsed once from the text built into the program; a text that does not parse is a
// programmer's error.
const LegacyCatalog& LegacyEnvironments();

// Parses a catalog text (one JSON object of environments with "federation" and "routes").
bool ParseLegacyCatalog(std::string_view json, LegacyCatalog* out, std::string* error);

// The catalog's names in ascending byte order.
std::vector<std::string> LegacyEnvironmentNames();

}  // namespace tq::config
