#include "endpointtree/convert.h"

namespace tq::endpointtree {

Endpoints FromPrefixToEndpoint(const PrefixMap& map, std::shared_ptr<const Schema> schema) {
  Endpoints tree(std::move(schema));
  tree.Visit([&](EndpointRef& place, const std::string& name) {
    auto it = map.find(name);
    if (it == map.end()) return;
    auto endpoint = std::make_shared<Endpoint>();
    endpoint->address = it->second.address;
    for (EndpointOption option : it->second.options) {
      switch (option) {
        case EndpointOption::kPlaintext:
          endpoint->plaintext = true;
          break;
        case EndpointOption::kSkipTLSVerify:
          endpoint->insecure = true;
          break;
      }
    }
    place = std::move(endpoint);
  });
  return tree;
}

PrefixMap PrefixToEndpoint(const Endpoints& tree) {
  PrefixMap out;
  const Schema& schema = tree.schema();
  for (size_t i = 0; i < schema.place_count(); ++i) {
    const EndpointRef& e = tree.place(i);
    if (!e) continue;
    EndpointParams params{e->address, {}};
    if (e->plaintext) {
      params.options.push_back(EndpointOption::kPlaintext);
    } else if (e->insecure) {
      params.options.push_back(EndpointOption::kSkipTLSVerify);
    }
    out.emplace(schema.PlaceName(i), std::move(params));
  }
  return out;
}

}  // namespace tq::endpointtree
