#include <algorithm>
#include <cctype>
#include <optional>

#include "commands/cloudrouter/cloudrouter.h"
#include "framework/clierrors.h"

namespace tq::commands::cloudrouter {

namespace errs = lib::errors;

namespace {

std::vector<std::string> SplitAll(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
    out.push_back(text.substr(start, comma - start));
  }
  out.push_back(text.substr(start));
  return out;
}

std::vector<std::string> Prefixes(std::string value) {
  if (value.size() >= 2 && value.front() == '[' && value.back() == ']') {
    value = value.substr(1, value.size() - 2);
  }
  return SplitAll(value);
}

}  // namespace

errs::Result<Network> ConvertNetwork(const std::string& text) {
  // At most three parts: the prefix list keeps its commas.
  std::vector<std::string> parts;
  size_t start = 0;
  for (int i = 0; i < 2; ++i) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) break;
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  parts.push_back(text.substr(start));
  std::string id, zone;
  std::optional<std::vector<std::string>> prefixes;
  for (const std::string& part : parts) {
    size_t eq = part.find('=');
    if (eq == std::string::npos) {
      id = part;
      continue;
    }
    std::string key = part.substr(0, eq);
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string value = part.substr(eq + 1);
    if (key == "id") {
      id = value;
    } else if (key == "zone") {
      zone = value;
    } else if (key == "ipv4-prefixes") {
      prefixes = Prefixes(value);
    }
  }
  if (id.empty()) return framework::Newf("flag --vpc-net - id is missing");
  if (zone.empty()) return framework::Newf("flag --vpc-net - zone is missing");
  if (!prefixes) return framework::Newf("flag --vpc-net - v4cidrs is missing");
  Network network;
  network.set_vpc_network_id(id);
  auto* info = network.add_az_infos()->mutable_manual_info();
  info->set_az_id(zone);
  for (std::string& prefix : *prefixes) info->add_prefixes(std::move(prefix));
  return network;
}

errs::Result<std::vector<Network>> ConvertNetworks(const std::vector<std::string>& texts) {
  std::vector<Network> out;
  for (const std::string& text : texts) {
    auto one = ConvertNetwork(text);
    if (!one.ok()) return one.error();
    auto same = std::find_if(out.begin(), out.end(), [&](const Network& n) {
      return n.vpc_network_id() == one->vpc_network_id();
    });
    if (same == out.end()) {
      out.push_back(std::move(*one));
    } else {
      *same->add_az_infos() = one->az_infos(0);
    }
  }
  return out;
}

errs::Result<Network> SingleNetwork(const std::vector<std::string>& texts,
                                    const std::string& missing, const std::string& several) {
  auto networks = ConvertNetworks(texts);
  if (!networks.ok()) return networks.error();
  if (networks->empty()) return framework::Newf("%s", missing);
  if (networks->size() > 1) return framework::Newf("%s", several);
  return std::move(networks->front());
}

tarvon::rozuz::cloudrouter::v1::VpcInfo Flat(const Network& network) {
  tarvon::rozuz::cloudrouter::v1::VpcInfo flat;
  flat.set_vpc_network_id(network.vpc_network_id());
  for (const auto& az : network.az_infos()) {
    auto* entry = flat.add_vpc_az_info_prefixes();
    entry->set_az_id(az.manual_info().az_id());
    *entry->mutable_prefixes() = az.manual_info().prefixes();
  }
  return flat;
}

}  // namespace tq::commands::cloudrouter
