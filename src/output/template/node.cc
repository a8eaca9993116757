#include "output/template/node.h"

#include "lib/gofmt/space.h"
#include "output/template/format.h"
#include "output/template/stack.h"

namespace tq::output::tmpl {

void Node::DestroyChildren(Node& node) {
  std::vector<NodePtr> pending;
  node.DetachChildren(&pending);
  while (!pending.empty()) {
    NodePtr next = std::move(pending.back());
    pending.pop_back();
    next->DetachChildren(&pending);
    // `next` goes here with nothing left below it.
  }
}

// Rendering recurses through lists (nested actions) and pipelines (nested
// parentheses); those continue on a fresh stack when this one runs low.
void ListNode::WriteTo(std::string* out) const {
  WithStack([&] {
    for (const NodePtr& n : nodes) n->WriteTo(out);
  });
}

void VariableNode::WriteTo(std::string* out) const {
  for (size_t i = 0; i < ident.size(); ++i) {
    if (i > 0) out->push_back('.');
    *out += ident[i];
  }
}

void CommandNode::WriteTo(std::string* out) const {
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out->push_back(' ');
    if (args[i]->type() == NodeType::kPipe) {
      out->push_back('(');
      args[i]->WriteTo(out);
      out->push_back(')');
      continue;
    }
    args[i]->WriteTo(out);
  }
}

void PipeNode::WriteTo(std::string* out) const {
  WithStack([&] { WriteToImpl(out); });
}

void PipeNode::WriteToImpl(std::string* out) const {
  if (!decl.empty()) {
    for (size_t i = 0; i < decl.size(); ++i) {
      if (i > 0) *out += ", ";
      decl[i]->WriteTo(out);
    }
    *out += is_assign ? " = " : " := ";
  }
  for (size_t i = 0; i < cmds.size(); ++i) {
    if (i > 0) *out += " | ";
    cmds[i]->WriteTo(out);
  }
}

void ActionNode::WriteTo(std::string* out) const {
  *out += "{{";
  pipe->WriteTo(out);
  *out += "}}";
}

void FieldNode::WriteTo(std::string* out) const {
  for (const std::string& id : ident) *out += "." + id;
}

void ChainNode::WriteTo(std::string* out) const {
  if (node->type() == NodeType::kPipe) {
    out->push_back('(');
    node->WriteTo(out);
    out->push_back(')');
  } else {
    node->WriteTo(out);
  }
  for (const std::string& f : field) *out += "." + f;
}

void BranchNode::WriteTo(std::string* out) const {
  const char* name = type() == NodeType::kIf ? "if" : type() == NodeType::kRange ? "range" : "with";
  *out += "{{";
  *out += name;
  out->push_back(' ');
  pipe->WriteTo(out);
  *out += "}}";
  list->WriteTo(out);
  if (else_list) {
    *out += "{{else}}";
    else_list->WriteTo(out);
  }
  *out += "{{end}}";
}

void TemplateNode::WriteTo(std::string* out) const {
  *out += "{{template " + QuoteString(name);
  if (pipe) {
    out->push_back(' ');
    pipe->WriteTo(out);
  }
  *out += "}}";
}

bool IsEmptyTree(const Node* n) {
  if (n == nullptr) return true;
  switch (n->type()) {
    case NodeType::kComment:
      return true;
    case NodeType::kList:
      for (const NodePtr& c : static_cast<const ListNode*>(n)->nodes) {
        if (!IsEmptyTree(c.get())) return false;
      }
      return true;
    case NodeType::kText: {
      return lib::gofmt::TrimSpace(static_cast<const TextNode*>(n)->text).empty();
    }
    default:
      return false;
  }
}

}  // namespace tq::output::tmpl
