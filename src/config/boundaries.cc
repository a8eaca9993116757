#include "config/boundaries.h"

#include "lib/yaml/decoder.h"

namespace tq::config {

using lib::yaml::Decoder;
using lib::yaml::DocNode;

namespace {

using lib::errors::Error;
using lib::errors::New;

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

Error Validate(const ResourceBoundary& boundary, bool has_resource_key, bool has_scope_key) {
  if (has_resource_key &&
      (!boundary.resource || Blank(boundary.resource->type) || Blank(boundary.resource->id))) {
    return New("resource requires both type and id");
  }
  if (has_scope_key && Blank(boundary.scope)) return New("scope must be non-empty");
  if (!has_resource_key && !has_scope_key) return New("requires resource or scope");
  return {};
}

}  // namespace

lib::errors::Result<ResourceBoundaries> DecodeResourceBoundaries(const DocNode& node) {
  if (node.IsNull()) return New("resource-boundaries must be a non-empty list");
  Decoder d;
  ResourceBoundaries out;
  std::vector<std::pair<bool, bool>> keys;  // resource written, scope written
  if (node.kind != DocNode::Kind::kSequence) {
    d.Mismatch(node, "[]configfile.ResourceBoundary");
    return d.Finish();
  }
  for (const DocNode& item : node.content) {
    ResourceBoundary boundary;
    bool has_resource = false;
    bool has_scope = false;
    d.Record(item, "configfile.ResourceBoundary", [&](const std::string& key, const DocNode& v) {
      if (key == "resource") {
        has_resource = true;
        if (!v.IsNull()) boundary.resource.emplace();
        d.Record(v, "configfile.BoundaryResource", [&](const std::string& k, const DocNode& f) {
          if (k == "type") return d.String(f, &boundary.resource->type), true;
          if (k == "id") return d.String(f, &boundary.resource->id), true;
          return false;
        });
        return true;
      }
      if (key == "scope") {
        has_scope = true;
        d.String(v, &boundary.scope);
        return true;
      }
      return false;
    });
    out.push_back(std::move(boundary));
    keys.emplace_back(has_resource, has_scope);
  }
  if (auto err = d.Finish()) return err;
  if (out.empty()) return New("resource-boundaries must be a non-empty list");
  for (size_t i = 0; i < out.size(); ++i) {
    if (auto err = Validate(out[i], keys[i].first, keys[i].second)) {
      return lib::errors::Errorf("resource-boundaries[%d]: %w", static_cast<int>(i), err);
    }
  }
  return out;
}

}  // namespace tq::config

namespace tq::config {

lib::yaml::Node BoundaryToYaml(const ResourceBoundary& b) {
  using lib::yaml::Node;
  Node m = Node::Mapping();
  if (b.resource) {
    Node r = Node::Mapping();
    r.Add("type", Node::CompatString(b.resource->type));
    r.Add("id", Node::CompatString(b.resource->id));
    m.Add("resource", std::move(r));
  }
  if (!b.scope.empty()) m.Add("scope", Node::CompatString(b.scope));
  return m;
}

}  // namespace tq::config
