#include "endpointtree/schema.h"

#include <algorithm>
#include <set>

#include "endpointtree/naming.h"
#include "lib/errors/errors.h"
#include "lib/errors/panic.h"

namespace tq::endpointtree {
namespace {

namespace errs = lib::errors;

struct Trie {
  std::map<std::string, Trie> children;
  std::set<std::string> services;
};

std::vector<std::string_view> Split(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    size_t dot = s.find('.', start);
    out.push_back(s.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return out;
    start = dot + 1;
  }
}

class Builder {
 public:
  errs::Error Build(const std::string& segment, const Trie& trie, const NodeSpec* parent,
                    NodeSpec& node) {
    if (parent == nullptr) {
      node.type_name = "Endpoints";
      node.name = std::string(kRootName);
    } else {
      FieldName f = SegmentField(segment);
      node.field = f.field;
      node.key = f.key;
      node.pb = segment;
      node.type_name = (parent->field.empty() ? "" : parent->type_name) + f.field;
      node.name = parent->name + "." + segment;
    }
    node.place = Add(node.name);

    for (const auto& [child_segment, child] : trie.children) {
      node.children.emplace_back().pb = child_segment;
      node.children.back().field = SegmentField(child_segment).field;
    }
    std::sort(node.children.begin(), node.children.end(), [](const NodeSpec& a, const NodeSpec& b) {
      return SubNodeLess(a.pb, a.field, b.pb, b.field);
    });
    std::set<std::string> fields = {"Endpoint", "Services"};
    std::set<std::string> keys = {"endpoint", "services"};
    if (parent == nullptr) keys.insert({"based-on", "federation-endpoint", "endpointsv2"});
    for (NodeSpec& child : node.children) {
      std::string child_segment = child.pb;
      child = NodeSpec{};
      if (auto err = Build(child_segment, trie.children.at(child_segment), &node, child)) {
        return err;
      }
      if (!fields.insert(child.field).second || !keys.insert(child.key).second) {
        return errs::Errorf("%s: sub-node %q clashes with another field", node.type_name,
                            child_segment);
      }
    }

    if (!trie.services.empty()) {
      if (parent == nullptr) {
        return errs::Errorf("service %s.%s is not below a package", kRootName,
                            *trie.services.begin());
      }
      ServicesSpec& services = node.services.emplace();
      services.type_name = node.type_name + "Services";
      std::vector<std::string> names(trie.services.begin(), trie.services.end());
      std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ServiceLess(a, b);
      });
      std::set<std::string> slot_fields;
      std::set<std::string> slot_keys;
      for (const std::string& service : names) {
        FieldName f = SlotField(service);
        if (!slot_fields.insert(f.field).second || !slot_keys.insert(f.key).second) {
          return errs::Errorf("%s: slot of %q clashes with another slot", services.type_name,
                              service);
        }
        services.slots.push_back({f.field, service, f.key, Add(node.name + "." + service)});
      }
    }
    node.end = names_.size();
    return {};
  }

  std::vector<std::string> names_;

 private:
  size_t Add(std::string name) {
    names_.push_back(std::move(name));
    return names_.size() - 1;
  }
};

}  // namespace

errs::Result<std::shared_ptr<const Schema>> Schema::FromServices(
    const std::vector<std::string>& services) {
  const std::string prefix = std::string(kRootName) + ".";
  Trie root;
  for (const std::string& full : services) {
    if (full.rfind(prefix, 0) != 0) return errs::Errorf("service %q is not private", full);
    std::vector<std::string_view> parts = Split(std::string_view(full).substr(prefix.size()));
    if (std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return p.empty(); })) {
      return errs::Errorf("service %q has an empty name segment", full);
    }
    Trie* at = &root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) at = &at->children[std::string(parts[i])];
    at->services.insert(std::string(parts.back()));
  }
  std::shared_ptr<Schema> schema(new Schema());
  Builder builder;
  if (auto err = builder.Build("", root, nullptr, schema->root_)) return err;
  schema->names_ = std::move(builder.names_);
  for (size_t i = 0; i < schema->names_.size(); ++i) schema->by_name_[schema->names_[i]] = i;
  return std::shared_ptr<const Schema>(std::move(schema));
}

std::shared_ptr<const Schema> Schema::Default() {
  static const std::shared_ptr<const Schema> kDefault = [] {
    std::vector<std::string> services = SchemaPrivateServices();
    std::vector<std::string> more = SupplementaryServices();
    services.insert(services.end(), more.begin(), more.end());
    auto schema = FromServices(services);
    if (!schema.ok()) errs::Panicf("private endpoint inventory: %s", schema.error().Text());
    return *schema;
  }();
  return kDefault;
}

std::optional<size_t> Schema::FindPlace(std::string_view name) const {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) return std::nullopt;
  return it->second;
}

}  // namespace tq::endpointtree
