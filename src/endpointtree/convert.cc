#include "endpointtree/convert.h"

namespace tq::endpointtree {

Endpoints FromPrefixToEndpoint(const config::PrefixToEndpoint& map,
                               std::shared_ptr<const Schema> schema) {
  Endpoints tree(std::move(schema));
  tree.Visit([&](EndpointRef& place, const std::string& name) {
    auto it = map.find(name);
    if (it == map.end()) return;
    auto endpoint = std::make_shared<Endpoint>();
    endpoint->address = it->second.address;
    for (config::EndpointOption option : it->second.options) {
      switch (option) {
        case config::EndpointOption::kPlaintext:
          endpoint->plaintext = true;
          break;
        case config::EndpointOption::kSkipTLSVerify:
          endpoint->insecure = true;
          break;
      }
    }
    place = std::move(endpoint);
  });
  return tree;
}

config::PrefixToEndpoint PrefixToEndpoint(const Endpoints& tree) {
  config::PrefixToEndpoint out;
  const Schema& schema = tree.schema();
  for (size_t i = 0; i < schema.place_count(); ++i) {
    const EndpointRef& e = tree.place(i);
    if (!e) continue;
    config::EndpointParams params{e->address, {}};
    if (e->plaintext) {
      params.options.push_back(config::EndpointOption::kPlaintext);
    } else if (e->insecure) {
      params.options.push_back(config::EndpointOption::kSkipTLSVerify);
    }
    out.emplace(schema.PlaceName(i), std::move(params));
  }
  return out;
}

}  // namespace tq::endpointtree
