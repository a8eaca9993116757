#include "endpointtree/tree.h"

#include <algorithm>

#include "lib/errors/panic.h"

namespace tq::endpointtree {
namespace errs = lib::errors;

Endpoints::Endpoints() : Endpoints(Schema::Default()) {}

Endpoints::Endpoints(std::shared_ptr<const Schema> schema)
    : schema_(std::move(schema)), places_(schema_->place_count()) {}

EndpointRef Endpoints::Get(std::string_view name) const {
  std::optional<size_t> at = schema_->FindPlace(name);
  return at ? places_[*at] : nullptr;
}

bool Endpoints::Set(std::string_view name, EndpointRef endpoint) {
  std::optional<size_t> at = schema_->FindPlace(name);
  if (!at) return false;
  places_[*at] = std::move(endpoint);
  return true;
}

bool Endpoints::Empty() const { return SubtreeEmpty(schema_->root()); }

bool Endpoints::SubtreeEmpty(const NodeSpec& node) const {
  return std::none_of(places_.begin() + node.place, places_.begin() + node.end,
                      [](const EndpointRef& e) { return e != nullptr; });
}

errs::Error Endpoints::PropagateEndpoints(const EndpointRef& parent) {
  return PropagateNode(schema_->root(), parent);
}

errs::Error Endpoints::PropagateNode(const NodeSpec& node, const EndpointRef& parent) {
  EndpointRef& own = places_[node.place];
  if (!own) {
    own = parent;
  } else if (own->address.empty()) {
    return errs::Errorf("%s: endpoint address should not be empty", node.type_name);
  }
  for (const NodeSpec& child : node.children) {
    if (auto err = PropagateNode(child, places_[node.place])) return err;
  }
  if (node.services) return PropagateServices(*node.services, places_[node.place]);
  return {};
}

errs::Error Endpoints::PropagateServices(const ServicesSpec& services, const EndpointRef& parent) {
  for (const SlotSpec& slot : services.slots) {
    EndpointRef& place = places_[slot.place];
    if (!place) {
      place = parent;
    } else if (place->address.empty()) {
      return errs::Errorf("%s+%s: endpoint address should not be empty", services.type_name,
                          slot.field);
    }
  }
  return {};
}

void Endpoints::Override(const Endpoints& override) {
  if (override.schema_ != schema_) errs::Panic("endpoint trees of different shapes");
  for (size_t i = 0; i < places_.size(); ++i) {
    if (override.places_[i]) places_[i] = override.places_[i];
  }
}

void Endpoints::Visit(const Visitor& visit) {
  for (size_t i = 0; i < places_.size(); ++i) visit(places_[i], schema_->PlaceName(i));
}

bool operator==(const Endpoints& a, const Endpoints& b) {
  if (a.schema_ != b.schema_) return false;
  for (size_t i = 0; i < a.places_.size(); ++i) {
    const EndpointRef& x = a.places_[i];
    const EndpointRef& y = b.places_[i];
    if ((x == nullptr) != (y == nullptr) || (x && !(*x == *y))) return false;
  }
  return true;
}

void VisitV2(Endpoints* tree, const Endpoints::Visitor& visit) {
  if (tree == nullptr) errs::Panic("nil endpoints");
  tree->Visit(visit);
}

}  // namespace tq::endpointtree
