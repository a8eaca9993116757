// The stored YAML form of the endpoint tree: a mapping per node with "endpoint" (null when
// unset), one key per sub-node that holds a set endpoint, and "services" with the set slots.
// Read strictly: unknown keys, repeated keys and values of the wrong kind are errors naming
// the tree's types as "endpointconfig.<Type>".
#pragma once

#include <string>

#include "endpointtree/tree.h"
#include "lib/yaml/decoder.h"
#include "lib/yaml/document.h"
#include "lib/yaml/node.h"

namespace tq::endpointtree {

// Reads a root mapping into `tree` (null leaves it as it is).
void DecodeEndpoints(lib::yaml::Decoder& d, const lib::yaml::DocNode& node, Endpoints& tree);

// Reads one key of the root's mapping where the root stands inline in another record; false
// when the root has no such key.
bool DecodeRootField(lib::yaml::Decoder& d, const std::string& key, const lib::yaml::DocNode& value,
                     Endpoints& tree);

// The root's mapping.
lib::yaml::Node EncodeEndpoints(const Endpoints& tree);

// Appends the root's keys to `mapping` (for a record that holds the root inline).
void AppendRootFields(const Endpoints& tree, lib::yaml::Node& mapping);

}  // namespace tq::endpointtree
