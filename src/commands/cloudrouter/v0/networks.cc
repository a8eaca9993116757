#include "commands/cloudrouter/v0/networks.h"

#include <algorithm>
#include <cctype>

#include "framework/clierrors.h"

namespace tq::commands::cloudrouter::v0 {
namespace {

// "[a,b]" → {a, b}; without the brackets the text is split as it is. Nothing is trimmed.
std::vector<std::string> Prefixes(std::string text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
  }
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
    out.push_back(text.substr(start, comma - start));
  }
  out.push_back(text.substr(start));
  return out;
}

lib::errors::Result<Network> ParseOne(const std::string& value) {
  // Only the first two commas separate: the prefix list, with commas of its own, comes last.
  std::vector<std::string> parts;
  size_t start = 0;
  for (int i = 0; i < 2; ++i) {
    size_t comma = value.find(',', start);
    if (comma == std::string::npos) break;
    parts.push_back(value.substr(start, comma - start));
    start = comma + 1;
  }
  parts.push_back(value.substr(start));

  Network net;
  Network::Zone zone;
  bool has_prefixes = false;
  for (const std::string& part : parts) {
    size_t eq = part.find('=');
    if (eq == std::string::npos) {
      net.id = part;
      continue;
    }
    std::string key = part.substr(0, eq);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::string val = part.substr(eq + 1);
    if (key == "id") {
      net.id = val;
    } else if (key == "zone") {
      zone.id = val;
    } else if (key == "ipv4-prefixes") {
      zone.prefixes = Prefixes(val);
      has_prefixes = true;
    }
  }
  if (net.id.empty()) return framework::Newf("flag --vpc-net - id is missing");
  if (zone.id.empty()) return framework::Newf("flag --vpc-net - zone is missing");
  if (!has_prefixes) return framework::Newf("flag --vpc-net - v4cidrs is missing");
  net.zones.push_back(std::move(zone));
  return net;
}

}  // namespace

lib::errors::Result<std::vector<Network>> ParseNetworks(const std::vector<std::string>& values) {
  std::vector<Network> out;
  for (const std::string& value : values) {
    auto one = ParseOne(value);
    if (!one.ok()) return one.error();
    auto same = std::find_if(out.begin(), out.end(),
                             [&](const Network& n) { return n.id == one->id; });
    if (same == out.end()) {
      out.push_back(std::move(*one));
    } else {
      same->zones.push_back(std::move(one->zones.front()));
    }
  }
  return out;
}

}  // namespace tq::commands::cloudrouter::v0
