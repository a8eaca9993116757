#include "lib/yaml/document.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <map>
#include <sstream>

#include "lib/yaml/resolve.h"

namespace tq::lib::yaml {
namespace {

constexpr std::string_view kLongTagPrefix = "tag:yaml.org,2002:";

std::string ShortenTag(const std::string& tag) {
  if (tag == "?" || tag == "!" || tag.empty()) return "";
  if (tag.rfind(kLongTagPrefix, 0) == 0) return "!!" + tag.substr(kLongTagPrefix.size());
  return tag;
}

// Builds DocNodes from the parser's events. Aliases are replaced by a copy of their anchored
// node, as the reader expands them.
class Builder : public YAML::EventHandler {
 public:
  DocNode TakeRoot() { return std::move(root_); }
  bool has_root() const { return has_root_; }

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    DocNode node;
    node.line = mark.line + 1;
    Finish(std::move(node), anchor);
  }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    auto it = anchors_.find(anchor);
    DocNode node = it != anchors_.end() ? it->second : DocNode{};
    node.line = mark.line + 1;
    Finish(std::move(node), 0);
  }
  void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                const std::string& value) override {
    DocNode node;
    node.kind = DocNode::Kind::kScalar;
    node.line = mark.line + 1;
    node.tag = ShortenTag(tag);
    node.plain = tag == "?";
    node.value = value;
    if (node.plain && Resolve(value) == ResolvedType::kNull) {
      node.kind = DocNode::Kind::kNull;
    }
    Finish(std::move(node), anchor);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    Open(DocNode::Kind::kSequence, mark, tag, anchor);
  }
  void OnSequenceEnd() override { Close(); }
  void OnMapStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    Open(DocNode::Kind::kMapping, mark, tag, anchor);
  }
  void OnMapEnd() override { Close(); }

 private:
  struct Open_ {
    DocNode node;
    YAML::anchor_t anchor;
  };

  void Open(DocNode::Kind kind, const YAML::Mark& mark, const std::string& tag,
            YAML::anchor_t anchor) {
    DocNode node;
    node.kind = kind;
    node.line = mark.line + 1;
    node.tag = ShortenTag(tag);
    stack_.push_back({std::move(node), anchor});
  }
  void Close() {
    Open_ top = std::move(stack_.back());
    stack_.pop_back();
    Finish(std::move(top.node), top.anchor);
  }
  void Finish(DocNode node, YAML::anchor_t anchor) {
    if (anchor != 0) anchors_[anchor] = node;
    if (stack_.empty()) {
      if (!has_root_) root_ = std::move(node);
      has_root_ = true;
      return;
    }
    stack_.back().node.content.push_back(std::move(node));
  }

  std::vector<Open_> stack_;
  std::map<YAML::anchor_t, DocNode> anchors_;
  DocNode root_;
  bool has_root_ = false;
};

}  // namespace

std::string DocNode::ShortTag() const {
  if (!tag.empty() && tag.rfind("!!", 0) == 0) return tag;
  switch (kind) {
    case Kind::kNull:
      return "!!null";
    case Kind::kSequence:
      return "!!seq";
    case Kind::kMapping:
      return "!!map";
    case Kind::kScalar:
      break;
  }
  if (!plain) return "!!str";
  switch (Resolve(value)) {
    case ResolvedType::kBool:
      return "!!bool";
    case ResolvedType::kInt:
      return "!!int";
    case ResolvedType::kFloat:
      return "!!float";
    case ResolvedType::kTimestamp:
      return "!!timestamp";
    case ResolvedType::kMerge:
      return "!!merge";
    case ResolvedType::kNull:
      return "!!null";
    case ResolvedType::kString:
      break;
  }
  return "!!str";
}

lib::errors::Result<DocNode> ParseYAML(std::string_view text) {
  std::istringstream in{std::string(text)};
  Builder builder;
  try {
    YAML::Parser parser(in);
    parser.HandleNextDocument(builder);
  } catch (const YAML::Exception& e) {
    return lib::errors::Errorf("yaml: line %d: %s", e.mark.line + 1, e.msg);
  }
  return builder.TakeRoot();
}

Node DocToYaml(const DocNode& doc) {
  switch (doc.kind) {
    case DocNode::Kind::kNull:
      return Node::Null();
    case DocNode::Kind::kScalar:
      return doc.plain ? Node::Plain(doc.value) : Node::String(doc.value);
    case DocNode::Kind::kSequence: {
      Node seq = Node::Sequence();
      for (const DocNode& item : doc.content) seq.Append(DocToYaml(item));
      return seq;
    }
    case DocNode::Kind::kMapping: {
      Node map = Node::Mapping();
      for (size_t i = 0; i < doc.MapSize(); ++i)
        map.Add(DocToYaml(doc.Key(i)), DocToYaml(doc.Value(i)));
      return map;
    }
  }
  return Node::Null();
}

}  // namespace tq::lib::yaml
