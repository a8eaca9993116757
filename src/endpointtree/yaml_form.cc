#include "endpointtree/yaml_form.h"

namespace tq::endpointtree {
namespace {

using lib::yaml::Decoder;
using lib::yaml::DocNode;
using lib::yaml::Node;

std::string TypeName(const std::string& name) { return "endpointconfig." + name; }

void DecodeEndpoint(Decoder& d, const DocNode& node, EndpointRef& place) {
  if (node.IsNull()) {
    place = nullptr;
    return;
  }
  auto endpoint = std::make_shared<Endpoint>();
  bool is_record =
      d.Record(node, TypeName("Endpoint"), [&](const std::string& key, const DocNode& value) {
        if (key == "address") return d.String(value, &endpoint->address), true;
        if (key == "plaintext") return d.Bool(value, &endpoint->plaintext), true;
        if (key == "insecure") return d.Bool(value, &endpoint->insecure), true;
        return false;
      });
  if (is_record) place = std::move(endpoint);
}

void DecodeServices(Decoder& d, const DocNode& node, const ServicesSpec& spec, Endpoints& tree) {
  d.Record(node, TypeName(spec.type_name), [&](const std::string& key, const DocNode& value) {
    for (const SlotSpec& slot : spec.slots) {
      if (slot.key != key) continue;
      DecodeEndpoint(d, value, tree.place(slot.place));
      return true;
    }
    return false;
  });
}

void DecodeNode(Decoder& d, const DocNode& node, const NodeSpec& spec, Endpoints& tree);

bool DecodeField(Decoder& d, const std::string& key, const DocNode& value, const NodeSpec& spec,
                 Endpoints& tree) {
  if (key == "endpoint") {
    DecodeEndpoint(d, value, tree.place(spec.place));
    return true;
  }
  if (key == "services" && spec.services) {
    DecodeServices(d, value, *spec.services, tree);
    return true;
  }
  for (const NodeSpec& child : spec.children) {
    if (child.key != key) continue;
    DecodeNode(d, value, child, tree);
    return true;
  }
  return false;
}

void DecodeNode(Decoder& d, const DocNode& node, const NodeSpec& spec, Endpoints& tree) {
  d.Record(node, TypeName(spec.type_name), [&](const std::string& key, const DocNode& value) {
    return DecodeField(d, key, value, spec, tree);
  });
}

Node EncodeEndpoint(const EndpointRef& e) {
  if (!e) return Node::Null();
  Node m = Node::Mapping();
  m.Add("address", Node::CompatString(e->address));
  m.Add("plaintext", Node::Bool(e->plaintext));
  m.Add("insecure", Node::Bool(e->insecure));
  return m;
}

void AppendFields(const NodeSpec& spec, const Endpoints& tree, Node& m) {
  m.Add("endpoint", EncodeEndpoint(tree.place(spec.place)));
  for (const NodeSpec& child : spec.children) {
    if (tree.SubtreeEmpty(child)) continue;
    Node sub = Node::Mapping();
    AppendFields(child, tree, sub);
    m.Add(child.key, std::move(sub));
  }
  if (spec.services) {
    Node services = Node::Mapping();
    for (const SlotSpec& slot : spec.services->slots) {
      if (tree.place(slot.place)) services.Add(slot.key, EncodeEndpoint(tree.place(slot.place)));
    }
    m.Add("services", std::move(services));
  }
}

}  // namespace

void DecodeEndpoints(Decoder& d, const DocNode& node, Endpoints& tree) {
  DecodeNode(d, node, tree.schema().root(), tree);
}

bool DecodeRootField(Decoder& d, const std::string& key, const DocNode& value, Endpoints& tree) {
  return DecodeField(d, key, value, tree.schema().root(), tree);
}

Node EncodeEndpoints(const Endpoints& tree) {
  Node m = Node::Mapping();
  AppendRootFields(tree, m);
  return m;
}

void AppendRootFields(const Endpoints& tree, Node& mapping) {
  AppendFields(tree.schema().root(), tree, mapping);
}

}  // namespace tq::endpointtree
