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

// Thrown from inside the parser's callbacks to stop a document whose aliases expand too far.
struct ExcessiveAliasing {};

// How much of a tree may come from alias expansion: nearly all of a small document, a tenth of a
// very large one. Small documents that reuse one anchor a lot stay readable, while nested aliases
// ("billion laughs") are refused before they grow.
double AllowedAliasRatio(size_t nodes) {
  constexpr double kLow = 400000, kHigh = 4000000;
  if (nodes <= kLow) return 0.99;
  if (nodes >= kHigh) return 0.10;
  return 0.99 - 0.89 * ((static_cast<double>(nodes) - kLow) / (kHigh - kLow));
}

// Builds DocNodes from the parser's events. Aliases are replaced by a copy of their anchored
// node, as the reader expands them; each copy is counted first and refused when the expansion
// outweighs the document (see AllowedAliasRatio).
class Builder : public YAML::EventHandler {
 public:
  DocNode TakeRoot() { return std::move(root_); }
  bool has_root() const { return has_root_; }

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    DocNode node;
    node.line = mark.line + 1;
    Finish(std::move(node), 1, anchor);
  }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    auto it = anchors_.find(anchor);
    if (it == anchors_.end()) {
      DocNode node;
      node.line = mark.line + 1;
      Finish(std::move(node), 1, 0);
      return;
    }
    const size_t count = it->second.nodes;
    aliased_ += count;
    if (aliased_ > 100 && nodes_ + count > 1000 &&
        static_cast<double>(aliased_) / static_cast<double>(nodes_ + count) >
            AllowedAliasRatio(nodes_ + count)) {
      throw ExcessiveAliasing{};
    }
    DocNode node = it->second.node;
    node.line = mark.line + 1;
    Finish(std::move(node), count, 0);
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
    Finish(std::move(node), 1, anchor);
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
    size_t nodes = 1;  // the node and everything below it
  };
  struct Anchored {
    DocNode node;
    size_t nodes = 0;
  };

  void Open(DocNode::Kind kind, const YAML::Mark& mark, const std::string& tag,
            YAML::anchor_t anchor) {
    DocNode node;
    node.kind = kind;
    node.line = mark.line + 1;
    node.tag = ShortenTag(tag);
    ++nodes_;
    stack_.push_back({std::move(node), anchor});
  }
  void Close() {
    Open_ top = std::move(stack_.back());
    stack_.pop_back();
    // Counted once here; Finish must not count the container again.
    Finish(std::move(top.node), top.nodes, top.anchor, false);
  }
  // `nodes` is the size of the finished subtree; `fresh` whether it still has to be added to the
  // document's count (children of a container were counted as they finished).
  void Finish(DocNode node, size_t nodes, YAML::anchor_t anchor, bool fresh = true) {
    if (fresh) nodes_ += nodes;
    if (anchor != 0) anchors_[anchor] = {node, nodes};
    if (stack_.empty()) {
      if (!has_root_) root_ = std::move(node);
      has_root_ = true;
      return;
    }
    stack_.back().node.content.push_back(std::move(node));
    stack_.back().nodes += nodes;
  }

  std::vector<Open_> stack_;
  std::map<YAML::anchor_t, Anchored> anchors_;
  size_t nodes_ = 0;    // nodes built so far, aliased copies included
  size_t aliased_ = 0;  // of those, nodes that came from alias expansion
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
  } catch (const ExcessiveAliasing&) {
    return lib::errors::New("yaml: document contains excessive aliasing");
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
