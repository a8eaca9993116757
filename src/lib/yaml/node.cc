#include "lib/yaml/node.h"

#include <utility>

namespace tq::lib::yaml {

Node Node::Plain(std::string text) {
  return Node(NodeKind::kScalar, ScalarTag::kPlain, std::move(text));
}

Node Node::String(std::string text) {
  return Node(NodeKind::kScalar, ScalarTag::kString, std::move(text));
}

Node Node::CompatString(std::string text) {
  return Node(NodeKind::kScalar, ScalarTag::kCompatString, std::move(text));
}

Node Node::Sequence() { return Node(NodeKind::kSequence, ScalarTag::kPlain, ""); }

Node Node::Mapping() { return Node(NodeKind::kMapping, ScalarTag::kPlain, ""); }

Node& Node::Append(Node item) {
  content_.push_back(std::move(item));
  return content_.back();
}

Node& Node::Add(Node key, Node value) {
  content_.push_back(std::move(key));
  content_.push_back(std::move(value));
  return content_.back();
}

}  // namespace tq::lib::yaml
