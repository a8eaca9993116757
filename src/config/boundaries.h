// Resource boundaries of a profile: restrictions naming one resource (type and id) or a scope.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/errors/result.h"
#include "lib/yaml/document.h"
#include "lib/yaml/node.h"

namespace tq::config {

struct BoundaryResource {
  std::string type;
  std::string id;
  friend bool operator==(const BoundaryResource&, const BoundaryResource&) = default;
};

struct ResourceBoundary {
  std::optional<BoundaryResource> resource;
  std::string scope;
  friend bool operator==(const ResourceBoundary&, const ResourceBoundary&) = default;
};

using ResourceBoundaries = std::vector<ResourceBoundary>;

// Reads the value of a `resource-boundaries` key: a non-empty list whose entries each name a
// resource with both type and id, or a non-blank scope (or both). Failures:
// "resource-boundaries must be a non-empty list" (also for null) and
// "resource-boundaries[i]: <why>".
lib::errors::Result<ResourceBoundaries> DecodeResourceBoundaries(const lib::yaml::DocNode& node);

// One boundary as written in a profile: `resource` {type, id} and `scope`, each when set.
lib::yaml::Node BoundaryToYaml(const ResourceBoundary& b);

}  // namespace tq::config
