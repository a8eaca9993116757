// The shape of the private-API endpoint tree, derived from an inventory of services: one node
// per package segment below "tarvon.rozuz.priv", a services record with one slot per service on
// every package that has services. Places (every node's own endpoint and every slot) are
// numbered in walk order: a node's own place, then its sub-nodes' subtrees in field order, then
// its slots.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/result.h"

namespace tq::endpointtree {

inline constexpr std::string_view kRootName = "tarvon.rozuz.priv";

struct SlotSpec {
  std::string field;  // "ServiceAccount"
  std::string pb;     // "ServiceAccountService"
  std::string key;    // "service-account"
  size_t place = 0;
};

struct ServicesSpec {
  std::string type_name;  // "IAMV1Services"
  std::vector<SlotSpec> slots;
};

struct NodeSpec {
  std::string type_name;  // "IAMV1"; "Endpoints" for the root
  std::string field;      // "V1"; empty for the root
  std::string pb;         // "v1"; empty for the root
  std::string key;        // "v1"; empty for the root
  std::string name;       // "tarvon.rozuz.priv.iam.v1"
  size_t place = 0;       // the node's own endpoint
  size_t end = 0;         // one past the last place of the subtree
  std::vector<NodeSpec> children;
  std::optional<ServicesSpec> services;
};

class Schema {
 public:
  // Builds the shape from full service names ("tarvon.rozuz.priv.iam.v1.ServiceAccountService";
  // repeated names count once). Fails on a name outside the namespace or directly in it, and on
  // names that would give two fields of one record the same field name or key.
  static lib::errors::Result<std::shared_ptr<const Schema>> FromServices(
      const std::vector<std::string>& services);

  // The built-in tree: the private services of the schema plus the supplementary inventory.
  // Built once; a failure is a programmer's error.
  static std::shared_ptr<const Schema> Default();

  const NodeSpec& root() const { return root_; }
  size_t place_count() const { return names_.size(); }
  // The dotted name of a place.
  const std::string& PlaceName(size_t place) const { return names_[place]; }
  // The place with this dotted name (a node's package name or a slot's full service name).
  std::optional<size_t> FindPlace(std::string_view name) const;

 private:
  Schema() = default;
  NodeSpec root_;
  std::vector<std::string> names_;
  std::map<std::string, size_t, std::less<>> by_name_;
};

// Full names of every service of the supplementary inventory (built into the program).
std::vector<std::string> SupplementaryServices();
// Full names of every service of the schema's private packages.
std::vector<std::string> SchemaPrivateServices();

}  // namespace tq::endpointtree
