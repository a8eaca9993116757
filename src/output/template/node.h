// The parse tree of a template. Every node knows its byte position in the
// template text and renders itself as template text (used in messages).
// Templates may nest without bound, so neither destroying nor rendering a
// tree recurses on the thread's stack as deep as the template nests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tq::output::tmpl {

enum class NodeType {
  kText,
  kAction,
  kBool,
  kChain,
  kCommand,
  kDot,
  kElse,
  kEnd,
  kField,
  kIdentifier,
  kIf,
  kList,
  kNil,
  kNumber,
  kPipe,
  kRange,
  kString,
  kTemplate,
  kVariable,
  kWith,
  kComment,
  kBreak,
  kContinue,
};

class Node;
using NodePtr = std::unique_ptr<Node>;

class Node {
 public:
  Node(NodeType type, size_t pos) : type_(type), pos_(pos) {}
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  NodeType type() const { return type_; }
  size_t pos() const { return pos_; }
  std::string String() const {
    std::string out;
    WriteTo(&out);
    return out;
  }
  virtual void WriteTo(std::string* out) const = 0;

 protected:
  // Moves the nodes this one owns into `out`. A node that owns others calls
  // DestroyChildren from its destructor, which empties the subtree from a
  // worklist rather than by recursion.
  virtual void DetachChildren(std::vector<NodePtr>* /*out*/) {}
  static void DestroyChildren(Node& node);

 private:
  NodeType type_;
  size_t pos_;
};

struct ListNode : Node {
  explicit ListNode(size_t pos) : Node(NodeType::kList, pos) {}
  ~ListNode() override { DestroyChildren(*this); }
  void WriteTo(std::string* out) const override;
  std::vector<NodePtr> nodes;

 protected:
  void DetachChildren(std::vector<NodePtr>* out) override {
    for (NodePtr& n : nodes) out->push_back(std::move(n));
    nodes.clear();
  }
};

struct TextNode : Node {
  TextNode(size_t pos, std::string t) : Node(NodeType::kText, pos), text(std::move(t)) {}
  void WriteTo(std::string* out) const override { *out += text; }
  std::string text;
};

struct CommentNode : Node {
  CommentNode(size_t pos, std::string t) : Node(NodeType::kComment, pos), text(std::move(t)) {}
  void WriteTo(std::string* out) const override { *out += "{{" + text + "}}"; }
  std::string text;
};

// $x, or $x.Field1.Field2: the variable's name (with "$") and then fields.
struct VariableNode : Node {
  VariableNode(size_t pos, std::vector<std::string> i)
      : Node(NodeType::kVariable, pos), ident(std::move(i)) {}
  void WriteTo(std::string* out) const override;
  std::vector<std::string> ident;
};

struct CommandNode : Node {
  explicit CommandNode(size_t pos) : Node(NodeType::kCommand, pos) {}
  ~CommandNode() override { DestroyChildren(*this); }
  void WriteTo(std::string* out) const override;
  std::vector<NodePtr> args;  // the operand or function first

 protected:
  void DetachChildren(std::vector<NodePtr>* out) override {
    for (NodePtr& n : args) out->push_back(std::move(n));
    args.clear();
  }
};

struct PipeNode : Node {
  PipeNode(size_t pos, int l) : Node(NodeType::kPipe, pos), line(l) {}
  ~PipeNode() override { DestroyChildren(*this); }
  void WriteTo(std::string* out) const override;
  int line;
  bool is_assign = false;  // "=" rather than ":="
  std::vector<std::unique_ptr<VariableNode>> decl;
  std::vector<std::unique_ptr<CommandNode>> cmds;

 private:
  void WriteToImpl(std::string* out) const;

 protected:
  void DetachChildren(std::vector<NodePtr>* out) override {
    for (auto& v : decl) out->push_back(std::move(v));
    for (auto& c : cmds) out->push_back(std::move(c));
    decl.clear();
    cmds.clear();
  }
};

struct ActionNode : Node {
  ActionNode(size_t pos, int l, std::unique_ptr<PipeNode> p)
      : Node(NodeType::kAction, pos), line(l), pipe(std::move(p)) {}
  ~ActionNode() override { DestroyChildren(*this); }
  void WriteTo(std::string* out) const override;
  int line;
  std::unique_ptr<PipeNode> pipe;

 protected:
  void DetachChildren(std::vector<NodePtr>* out) override {
    if (pipe) out->push_back(std::move(pipe));
  }
};

// A function name.
struct IdentifierNode : Node {
  IdentifierNode(size_t pos, std::string i)
      : Node(NodeType::kIdentifier, pos), ident(std::move(i)) {}
  void WriteTo(std::string* out) const override { *out += ident; }
  std::string ident;
};

struct DotNode : Node {
  explicit DotNode(size_t pos) : Node(NodeType::kDot, pos) {}
  void WriteTo(std::string* out) const override { *out += "."; }
};

struct NilNode : Node {
  explicit NilNode(size_t pos) : Node(NodeType::kNil, pos) {}
  void WriteTo(std::string* out) const override { *out += "nil"; }
};

// .Field1.Field2
struct FieldNode : Node {
  FieldNode(size_t pos, std::vector<std::string> i)
      : Node(NodeType::kField, pos), ident(std::move(i)) {}
  void WriteTo(std::string* out) const override;
  std::vector<std::string> ident;
};

// (pipeline).Field1.Field2
struct ChainNode : Node {
  ChainNode(size_t pos, NodePtr n) : Node(NodeType::kChain, pos), node(std::move(n)) {}
  ~ChainNode() override { DestroyChildren(*this); }
  void WriteTo(std::string* out) const override;
  NodePtr node;
  std::vector<std::string> field;

 protected:
  void DetachChildren(std::vector<NodePtr>* out) override {
    if (node) out->push_back(std::move(node));
  }
};

struct BoolNode : Node {
  BoolNode(size_t pos, bool v) : Node(NodeType::kBool, pos), value(v) {}
  void WriteTo(std::string* out) const override { *out += value ? "true" : "false"; }
  bool value;
};

struct NumberNode : Node {
  NumberNode(size_t pos, std::string t) : Node(NodeType::kNumber, pos), text(std::move(t)) {}
  void WriteTo(std::string* out) const override { *out += text; }
  bool is_int = false;
  bool is_uint = false;
  bool is_float = false;
  int64_t int64 = 0;
  uint64_t uint64 = 0;
  double float64 = 0;
  std::string text;  // as written
};

struct StringNode : Node {
  StringNode(size_t pos, std::string q, std::string t)
      : Node(NodeType::kString, pos), quoted(std::move(q)), text(std::move(t)) {}
  void WriteTo(std::string* out) const override { *out += quoted; }
  std::string quoted;  // as written, with quotes
  std::string text;    // the value
};

struct EndNode : Node {
  explicit EndNode(size_t pos) : Node(NodeType::kEnd, pos) {}
  void WriteTo(std::string* out) const override { *out += "{{end}}"; }
};

struct ElseNode : Node {
  ElseNode(size_t pos, int l) : Node(NodeType::kElse, pos), line(l) {}
  void WriteTo(std::string* out) const override { *out += "{{else}}"; }
  int line;
};

// if, range and with.
struct BranchNode : Node {
  BranchNode(NodeType type, size_t pos, int l) : Node(type, pos), line(l) {}
  ~BranchNode() override { DestroyChildren(*this); }
  void WriteTo(std::string* out) const override;
  int line;
  std::unique_ptr<PipeNode> pipe;
  std::unique_ptr<ListNode> list;
  std::unique_ptr<ListNode> else_list;  // may be null

 protected:
  void DetachChildren(std::vector<NodePtr>* out) override {
    if (pipe) out->push_back(std::move(pipe));
    if (list) out->push_back(std::move(list));
    if (else_list) out->push_back(std::move(else_list));
  }
};

struct BreakNode : Node {
  BreakNode(size_t pos, int l) : Node(NodeType::kBreak, pos), line(l) {}
  void WriteTo(std::string* out) const override { *out += "{{break}}"; }
  int line;
};

struct ContinueNode : Node {
  ContinueNode(size_t pos, int l) : Node(NodeType::kContinue, pos), line(l) {}
  void WriteTo(std::string* out) const override { *out += "{{continue}}"; }
  int line;
};

struct TemplateNode : Node {
  TemplateNode(size_t pos, int l, std::string n, std::unique_ptr<PipeNode> p)
      : Node(NodeType::kTemplate, pos), line(l), name(std::move(n)), pipe(std::move(p)) {}
  ~TemplateNode() override { DestroyChildren(*this); }
  void WriteTo(std::string* out) const override;
  int line;
  std::string name;
  std::unique_ptr<PipeNode> pipe;  // may be null

 protected:
  void DetachChildren(std::vector<NodePtr>* out) override {
    if (pipe) out->push_back(std::move(pipe));
  }
};

// One parsed template.
struct Tree {
  std::string name;
  std::string parse_name;  // the top-level template's name, for messages
  std::unique_ptr<ListNode> root;
  std::shared_ptr<const std::string> text;  // the whole text parsed
};

// True when the tree holds nothing but blank text and comments.
bool IsEmptyTree(const Node* n);

}  // namespace tq::output::tmpl
