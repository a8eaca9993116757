// The private-API endpoint tree: one place per node and per slot of a schema, each unset or
// referring to an endpoint record. The tree is one value: copying it copies every place and
// shares the records.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "endpointtree/endpoint.h"
#include "endpointtree/schema.h"
#include "lib/errors/errors.h"

namespace tq::endpointtree {

class Endpoints {
 public:
  // A tree of the built-in shape with every place unset.
  Endpoints();
  // A tree of `schema` with every place unset.
  explicit Endpoints(std::shared_ptr<const Schema> schema);

  const Schema& schema() const { return *schema_; }
  const std::shared_ptr<const Schema>& shared_schema() const { return schema_; }

  // Places by number (see Schema) and by dotted name.
  const EndpointRef& place(size_t i) const { return places_[i]; }
  EndpointRef& place(size_t i) { return places_[i]; }
  // The place's reference; null also for a name of no place.
  EndpointRef Get(std::string_view name) const;
  // Sets the place of that name; false (and nothing changed) for a name of no place.
  bool Set(std::string_view name, EndpointRef endpoint);

  // Whether no place of the subtree of `node` (the whole tree by default) is set.
  bool Empty() const;
  bool SubtreeEmpty(const NodeSpec& node) const;

  // Fills every unset place of the tree from the nearest set place above it, the root taking
  // `parent` (which may be null). A set place with an empty address fails the walk with
  // "<Type>: endpoint address should not be empty" for a node and
  // "<Type>Services+<Slot>: endpoint address should not be empty" for a slot; places before
  // it in walk order are filled, the rest untouched.
  lib::errors::Error PropagateEndpoints(const EndpointRef& parent = nullptr);
  // The same for the subtree of one node, or for the slots of one services record.
  lib::errors::Error PropagateNode(const NodeSpec& node, const EndpointRef& parent);
  lib::errors::Error PropagateServices(const ServicesSpec& services, const EndpointRef& parent);

  // Lays every set place of `override` over the same place of this tree (the reference is
  // shared). Both trees must be of one schema (a programmer's error otherwise).
  void Override(const Endpoints& override);

  // Calls `visit` for every place, set or not, in walk order, with its dotted name.
  using Visitor = std::function<void(EndpointRef& place, const std::string& name)>;
  void Visit(const Visitor& visit);

  // Equal when both have one schema and every place holds equal values (records compared by
  // value, unset only equal to unset).
  friend bool operator==(const Endpoints& a, const Endpoints& b);

 private:
  std::shared_ptr<const Schema> schema_;
  std::vector<EndpointRef> places_;
};

// The walk over a tree that the caller must give; null is a programmer's error ("nil
// endpoints").
void VisitV2(Endpoints* tree, const Endpoints::Visitor& visit);

}  // namespace tq::endpointtree
