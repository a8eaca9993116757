// Conversions between the endpoint tree and the prefix-to-endpoint map by which calls are
// routed (dotted name to address and dial options).
#pragma once

#include <memory>

#include "endpointtree/prefix_map.h"
#include "endpointtree/tree.h"

namespace tq::endpointtree {

// A new tree of `schema` in which every place whose dotted name is a key of `map` (exact
// match) holds a record of its own with the entry's address and flags; keys that name no
// place are dropped; nothing is propagated.
Endpoints FromPrefixToEndpoint(const PrefixMap& map,
                               std::shared_ptr<const Schema> schema = Schema::Default());

// One entry per set place, under its dotted name: the address and at most one option,
// plaintext before skip-verification.
PrefixMap PrefixToEndpoint(const Endpoints& tree);

}  // namespace tq::endpointtree
