#include "output/template/parse.h"

#include <vector>

#include "lib/gofmt/strconv.h"
#include "output/template/format.h"
#include "output/template/lex.h"
#include "output/template/stack.h"
#include "output/template/unquote.h"

namespace tq::output::tmpl {
namespace {

// Parenthesised expressions nest at most this deep.
constexpr int kMaxStackDepth = 10000;

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t i = s.find(sep, start);
    if (i == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, i - start));
    start = i + 1;
  }
}

// What every tree of one Parse shares.
struct ParseShared {
  Lexer lexer;
  TreeSet* tree_set;
  const FunctionCheck& has_function;
  std::shared_ptr<const std::string> text;
  std::string parse_name;
  std::optional<Error> error;  // the first error; parsing stops there
};

// The parse state of one tree (the template, or a define or block in it).
class TreeParser {
 public:
  TreeParser(ParseShared* shared, std::string name) : s_(shared), tree_(std::make_shared<Tree>()) {
    tree_->name = std::move(name);
    tree_->parse_name = s_->parse_name;
    tree_->text = s_->text;
    vars_.push_back("$");
  }

  // The top-level template: text and actions up to EOF.
  bool ParseTop();

 private:
  bool Failed() const { return s_->error.has_value(); }

  Item Next() {
    if (peek_count_ > 0) {
      --peek_count_;
    } else {
      token_[0] = s_->lexer.NextItem();
    }
    return token_[peek_count_];
  }
  void Backup() { ++peek_count_; }
  void Backup2(Item t1) {
    token_[1] = std::move(t1);
    peek_count_ = 2;
  }
  void Backup3(Item t2, Item t1) {
    token_[1] = std::move(t1);
    token_[2] = std::move(t2);
    peek_count_ = 3;
  }
  Item Peek() {
    if (peek_count_ > 0) return token_[peek_count_ - 1];
    peek_count_ = 1;
    token_[0] = s_->lexer.NextItem();
    return token_[0];
  }
  Item NextNonSpace() {
    Item token;
    do {
      token = Next();
    } while (token.type == ItemType::kSpace);
    return token;
  }
  Item PeekNonSpace() {
    Item token = NextNonSpace();
    Backup();
    return token;
  }

  // Records the error (with the line of the last token read) and returns null.
  std::nullptr_t Errorf(const std::string& message) {
    if (!s_->error) {
      s_->error = Error::New("template: " + s_->parse_name + ":" + std::to_string(token_[0].line) +
                             ": " + message);
    }
    tree_->root.reset();
    return nullptr;
  }
  std::nullptr_t Unexpected(const Item& token, std::string_view context);
  std::optional<Item> Expect(ItemType expected, std::string_view context);
  std::optional<Item> ExpectOneOf(ItemType e1, ItemType e2, std::string_view context);

  bool Add();
  bool ParseDefinition();
  std::unique_ptr<ListNode> ItemList(NodePtr* next);
  NodePtr TextOrAction();
  NodePtr Action();
  NodePtr ActionImpl();
  NodePtr BreakControl(size_t pos, int line, std::string_view context);
  std::unique_ptr<PipeNode> Pipeline(std::string_view context, ItemType end);
  std::unique_ptr<PipeNode> PipelineImpl(std::string_view context, ItemType end);
  bool CheckPipeline(const PipeNode& pipe, std::string_view context);
  NodePtr Control(NodeType type, std::string_view context);
  NodePtr EndControl();
  NodePtr ElseControl();
  NodePtr BlockControl();
  NodePtr TemplateControl();
  std::optional<std::string> ParseTemplateName(const Item& token, std::string_view context);
  std::unique_ptr<CommandNode> Command();
  NodePtr Operand();
  NodePtr Term();
  NodePtr UseVar(size_t pos, std::string_view name);
  NodePtr NewNumber(size_t pos, const std::string& text, ItemType type);

  ParseShared* s_;
  std::shared_ptr<Tree> tree_;
  Item token_[3];
  int peek_count_ = 0;
  std::vector<std::string> vars_;  // variables defined at this point
  int action_line_ = 0;            // line of the "{{" of the action being parsed
  int range_depth_ = 0;
  int stack_depth_ = 0;
};

std::nullptr_t TreeParser::Unexpected(const Item& token, std::string_view context) {
  if (token.type == ItemType::kError) {
    std::string extra;
    if (action_line_ != 0 && action_line_ != token.line) {
      extra = " in action started at " + s_->parse_name + ":" + std::to_string(action_line_);
      if (token.val.ends_with(" action"))
        extra = extra.substr(std::string_view(" in action").size());
    }
    return Errorf(token.String() + extra);
  }
  return Errorf("unexpected " + token.String() + " in " + std::string(context));
}

std::optional<Item> TreeParser::Expect(ItemType expected, std::string_view context) {
  Item token = NextNonSpace();
  if (token.type != expected) {
    Unexpected(token, context);
    return std::nullopt;
  }
  return token;
}

std::optional<Item> TreeParser::ExpectOneOf(ItemType e1, ItemType e2, std::string_view context) {
  Item token = NextNonSpace();
  if (token.type != e1 && token.type != e2) {
    Unexpected(token, context);
    return std::nullopt;
  }
  return token;
}

bool TreeParser::Add() {
  auto it = s_->tree_set->find(tree_->name);
  if (it == s_->tree_set->end() || IsEmptyTree(it->second->root.get())) {
    (*s_->tree_set)[tree_->name] = tree_;
    return true;
  }
  if (!IsEmptyTree(tree_->root.get())) {
    Errorf("template: multiple definition of template " + QuoteString(tree_->name));
    return false;
  }
  return true;
}

bool TreeParser::ParseTop() {
  tree_->root = std::make_unique<ListNode>(Peek().pos);
  while (Peek().type != ItemType::kEOF) {
    if (Peek().type == ItemType::kLeftDelim) {
      Item delim = Next();
      if (NextNonSpace().type == ItemType::kDefine) {
        TreeParser definition(s_, "definition");  // named once the name is read
        if (!definition.ParseDefinition()) return false;
        continue;
      }
      Backup2(std::move(delim));
    }
    NodePtr n = TextOrAction();
    if (!n) return false;
    if (n->type() == NodeType::kEnd || n->type() == NodeType::kElse) {
      Errorf("unexpected " + n->String());
      return false;
    }
    tree_->root->nodes.push_back(std::move(n));
  }
  return Add();
}

bool TreeParser::ParseDefinition() {
  constexpr std::string_view kContext = "define clause";
  std::optional<Item> name = ExpectOneOf(ItemType::kString, ItemType::kRawString, kContext);
  if (!name) return false;
  std::optional<std::string> unquoted = Unquote(name->val);
  if (!unquoted) {
    Errorf("invalid syntax");
    return false;
  }
  tree_->name = *unquoted;
  if (!Expect(ItemType::kRightDelim, kContext)) return false;
  NodePtr end;
  tree_->root = ItemList(&end);
  if (!tree_->root) return false;
  if (end->type() != NodeType::kEnd) {
    Errorf("unexpected " + end->String() + " in " + std::string(kContext));
    return false;
  }
  return Add();
}

std::unique_ptr<ListNode> TreeParser::ItemList(NodePtr* next) {
  auto list = std::make_unique<ListNode>(PeekNonSpace().pos);
  while (PeekNonSpace().type != ItemType::kEOF) {
    NodePtr n = TextOrAction();
    if (!n) return nullptr;
    if (n->type() == NodeType::kEnd || n->type() == NodeType::kElse) {
      *next = std::move(n);
      return list;
    }
    list->nodes.push_back(std::move(n));
  }
  return Errorf("unexpected EOF");
}

NodePtr TreeParser::TextOrAction() {
  Item token = NextNonSpace();
  switch (token.type) {
    case ItemType::kText:
      return std::make_unique<TextNode>(token.pos, token.val);
    case ItemType::kLeftDelim: {
      action_line_ = token.line;
      NodePtr n = Action();
      action_line_ = 0;
      return n;
    }
    case ItemType::kComment:
      return std::make_unique<CommentNode>(token.pos, token.val);
    default:
      return Unexpected(token, "input");
  }
}

NodePtr TreeParser::Action() {
  return WithStack([this] { return ActionImpl(); });
}

NodePtr TreeParser::ActionImpl() {
  Item token = NextNonSpace();
  switch (token.type) {
    case ItemType::kBlock:
      return BlockControl();
    case ItemType::kBreak:
      return BreakControl(token.pos, token.line, "{{break}}");
    case ItemType::kContinue:
      return BreakControl(token.pos, token.line, "{{continue}}");
    case ItemType::kElse:
      return ElseControl();
    case ItemType::kEnd:
      return EndControl();
    case ItemType::kIf:
      return Control(NodeType::kIf, "if");
    case ItemType::kRange:
      return Control(NodeType::kRange, "range");
    case ItemType::kTemplate:
      return TemplateControl();
    case ItemType::kWith:
      return Control(NodeType::kWith, "with");
    default:
      break;
  }
  Backup();
  Item first = Peek();
  // Variables are not popped: they persist until the end of the enclosing control.
  std::unique_ptr<PipeNode> pipe = Pipeline("command", ItemType::kRightDelim);
  if (!pipe) return nullptr;
  return std::make_unique<ActionNode>(first.pos, first.line, std::move(pipe));
}

NodePtr TreeParser::BreakControl(size_t pos, int line, std::string_view context) {
  Item token = NextNonSpace();
  if (token.type != ItemType::kRightDelim) return Unexpected(token, context);
  if (range_depth_ == 0) return Errorf(std::string(context) + " outside {{range}}");
  if (context == "{{break}}") return std::make_unique<BreakNode>(pos, line);
  return std::make_unique<ContinueNode>(pos, line);
}

std::unique_ptr<PipeNode> TreeParser::Pipeline(std::string_view context, ItemType end) {
  return WithStack([&] { return PipelineImpl(context, end); });
}

std::unique_ptr<PipeNode> TreeParser::PipelineImpl(std::string_view context, ItemType end) {
  Item token = PeekNonSpace();
  auto pipe = std::make_unique<PipeNode>(token.pos, token.line);
  // Declarations or assignments?
  for (;;) {
    Item v = PeekNonSpace();
    if (v.type != ItemType::kVariable) break;
    Next();
    // Blanks are tokens, so "$x foo" needs three tokens of look-ahead to tell
    // an argument variable from a declaration.
    Item token_after_variable = Peek();
    Item next = PeekNonSpace();
    if (next.type == ItemType::kAssign || next.type == ItemType::kDeclare) {
      pipe->is_assign = next.type == ItemType::kAssign;
      NextNonSpace();
      pipe->decl.push_back(std::make_unique<VariableNode>(v.pos, Split(v.val, '.')));
      vars_.push_back(v.val);
    } else if (next.type == ItemType::kChar && next.val == ",") {
      NextNonSpace();
      pipe->decl.push_back(std::make_unique<VariableNode>(v.pos, Split(v.val, '.')));
      vars_.push_back(v.val);
      if (context == "range" && pipe->decl.size() < 2) {
        ItemType t = PeekNonSpace().type;
        if (t == ItemType::kVariable || t == ItemType::kRightDelim || t == ItemType::kRightParen) {
          continue;  // the second variable of a range
        }
        return Errorf("range can only initialize variables");
      }
      return Errorf("too many declarations in " + std::string(context));
    } else if (token_after_variable.type == ItemType::kSpace) {
      Backup3(std::move(v), std::move(token_after_variable));
    } else {
      Backup2(std::move(v));
    }
    break;
  }
  for (;;) {
    Item t = NextNonSpace();
    if (t.type == end) {
      if (!CheckPipeline(*pipe, context)) return nullptr;
      return pipe;
    }
    switch (t.type) {
      case ItemType::kBool:
      case ItemType::kCharConstant:
      case ItemType::kComplex:
      case ItemType::kDot:
      case ItemType::kField:
      case ItemType::kIdentifier:
      case ItemType::kNumber:
      case ItemType::kNil:
      case ItemType::kRawString:
      case ItemType::kString:
      case ItemType::kVariable:
      case ItemType::kLeftParen: {
        Backup();
        std::unique_ptr<CommandNode> cmd = Command();
        if (!cmd) return nullptr;
        pipe->cmds.push_back(std::move(cmd));
        break;
      }
      default:
        return Unexpected(t, context);
    }
  }
}

bool TreeParser::CheckPipeline(const PipeNode& pipe, std::string_view context) {
  if (pipe.cmds.empty()) {
    Errorf("missing value for " + std::string(context));
    return false;
  }
  // Only the first command of a pipeline may start with an operand that is not executable.
  for (size_t i = 1; i < pipe.cmds.size(); ++i) {
    switch (pipe.cmds[i]->args[0]->type()) {
      case NodeType::kBool:
      case NodeType::kDot:
      case NodeType::kNil:
      case NodeType::kNumber:
      case NodeType::kString:
        Errorf("non executable command in pipeline stage " + std::to_string(i + 1));
        return false;
      default:
        break;
    }
  }
  return true;
}

NodePtr TreeParser::Control(NodeType type, std::string_view context) {
  size_t vars_mark = vars_.size();
  std::unique_ptr<PipeNode> pipe = Pipeline(context, ItemType::kRightDelim);
  if (!pipe) return nullptr;
  if (type == NodeType::kRange) ++range_depth_;
  NodePtr next;
  std::unique_ptr<ListNode> list = ItemList(&next);
  if (type == NodeType::kRange) --range_depth_;
  if (!list) return nullptr;
  std::unique_ptr<ListNode> else_list;
  if (next->type() == NodeType::kElse) {
    // "else if" and "else with" become an if or with inside the else list:
    // {{if a}}_{{else if b}}_{{end}} is {{if a}}_{{else}}{{if b}}_{{end}}{{end}}.
    if (type == NodeType::kIf && Peek().type == ItemType::kIf) {
      Next();
      else_list = std::make_unique<ListNode>(next->pos());
      // A chain of "else if" nests without passing through Action.
      NodePtr inner = WithStack([this] { return Control(NodeType::kIf, "if"); });
      if (!inner) return nullptr;
      else_list->nodes.push_back(std::move(inner));
    } else if (type == NodeType::kWith && Peek().type == ItemType::kWith) {
      Next();
      else_list = std::make_unique<ListNode>(next->pos());
      NodePtr inner = WithStack([this] { return Control(NodeType::kWith, "with"); });
      if (!inner) return nullptr;
      else_list->nodes.push_back(std::move(inner));
    } else {
      else_list = ItemList(&next);
      if (!else_list) return nullptr;
      if (next->type() != NodeType::kEnd) return Errorf("expected end; found " + next->String());
    }
  }
  vars_.resize(vars_mark);
  auto branch = std::make_unique<BranchNode>(type, pipe->pos(), pipe->line);
  branch->pipe = std::move(pipe);
  branch->list = std::move(list);
  branch->else_list = std::move(else_list);
  return branch;
}

NodePtr TreeParser::EndControl() {
  std::optional<Item> token = Expect(ItemType::kRightDelim, "end");
  if (!token) return nullptr;
  return std::make_unique<EndNode>(token->pos);
}

NodePtr TreeParser::ElseControl() {
  Item peek = PeekNonSpace();
  // "else if" and "else with" leave the if or with pending.
  if (peek.type == ItemType::kIf || peek.type == ItemType::kWith) {
    return std::make_unique<ElseNode>(peek.pos, peek.line);
  }
  std::optional<Item> token = Expect(ItemType::kRightDelim, "else");
  if (!token) return nullptr;
  return std::make_unique<ElseNode>(token->pos, token->line);
}

NodePtr TreeParser::BlockControl() {
  constexpr std::string_view kContext = "block clause";
  Item token = NextNonSpace();
  std::optional<std::string> name = ParseTemplateName(token, kContext);
  if (!name) return nullptr;
  std::unique_ptr<PipeNode> pipe = Pipeline(kContext, ItemType::kRightDelim);
  if (!pipe) return nullptr;
  TreeParser block(s_, *name);
  NodePtr end;
  block.tree_->root = block.ItemList(&end);
  if (!block.tree_->root) return nullptr;
  if (end->type() != NodeType::kEnd)
    return Errorf("unexpected " + end->String() + " in " + std::string(kContext));
  if (!block.Add()) return nullptr;
  return std::make_unique<TemplateNode>(token.pos, token.line, *name, std::move(pipe));
}

NodePtr TreeParser::TemplateControl() {
  constexpr std::string_view kContext = "template clause";
  Item token = NextNonSpace();
  std::optional<std::string> name = ParseTemplateName(token, kContext);
  if (!name) return nullptr;
  std::unique_ptr<PipeNode> pipe;
  if (NextNonSpace().type != ItemType::kRightDelim) {
    Backup();
    // Variables are not popped: they persist until the end of the enclosing control.
    pipe = Pipeline(kContext, ItemType::kRightDelim);
    if (!pipe) return nullptr;
  }
  return std::make_unique<TemplateNode>(token.pos, token.line, *name, std::move(pipe));
}

std::optional<std::string> TreeParser::ParseTemplateName(const Item& token,
                                                         std::string_view context) {
  if (token.type == ItemType::kString || token.type == ItemType::kRawString) {
    std::optional<std::string> s = Unquote(token.val);
    if (!s) Errorf("invalid syntax");
    return s;
  }
  Unexpected(token, context);
  return std::nullopt;
}

std::unique_ptr<CommandNode> TreeParser::Command() {
  auto cmd = std::make_unique<CommandNode>(PeekNonSpace().pos);
  for (;;) {
    PeekNonSpace();  // skips leading blanks
    NodePtr operand = Operand();
    if (Failed()) return nullptr;
    if (operand) cmd->args.push_back(std::move(operand));
    Item token = Next();
    if (token.type == ItemType::kSpace) continue;
    if (token.type == ItemType::kRightDelim || token.type == ItemType::kRightParen) {
      Backup();
    } else if (token.type != ItemType::kPipe) {
      return Unexpected(token, "operand");
    }
    break;
  }
  if (cmd->args.empty()) return Errorf("empty command");
  return cmd;
}

NodePtr TreeParser::Operand() {
  NodePtr node = Term();
  if (!node) return nullptr;
  if (Peek().type == ItemType::kField) {
    auto chain = std::make_unique<ChainNode>(Peek().pos, nullptr);
    std::vector<std::string> fields;
    while (Peek().type == ItemType::kField) fields.push_back(Next().val.substr(1));
    chain->field = fields;
    // A field or variable just takes the further fields; obvious misuse of
    // constants is refused here, the rest at execution.
    switch (node->type()) {
      case NodeType::kField: {
        auto* f = static_cast<FieldNode*>(node.get());
        std::vector<std::string> ident = f->ident;
        ident.insert(ident.end(), fields.begin(), fields.end());
        return std::make_unique<FieldNode>(chain->pos(), std::move(ident));
      }
      case NodeType::kVariable: {
        auto* v = static_cast<VariableNode*>(node.get());
        std::vector<std::string> ident = v->ident;
        ident.insert(ident.end(), fields.begin(), fields.end());
        return std::make_unique<VariableNode>(chain->pos(), std::move(ident));
      }
      case NodeType::kBool:
      case NodeType::kString:
      case NodeType::kNumber:
      case NodeType::kNil:
      case NodeType::kDot:
        return Errorf("unexpected . after term " + QuoteString(node->String()));
      default:
        chain->node = std::move(node);
        return chain;
    }
  }
  return node;
}

NodePtr TreeParser::Term() {
  Item token = NextNonSpace();
  switch (token.type) {
    case ItemType::kIdentifier:
      if (!s_->has_function(token.val))
        return Errorf("function " + QuoteString(token.val) + " not defined");
      return std::make_unique<IdentifierNode>(token.pos, token.val);
    case ItemType::kDot:
      return std::make_unique<DotNode>(token.pos);
    case ItemType::kNil:
      return std::make_unique<NilNode>(token.pos);
    case ItemType::kVariable:
      return UseVar(token.pos, token.val);
    case ItemType::kField:
      return std::make_unique<FieldNode>(token.pos,
                                         Split(std::string_view(token.val).substr(1), '.'));
    case ItemType::kBool:
      return std::make_unique<BoolNode>(token.pos, token.val == "true");
    case ItemType::kCharConstant:
    case ItemType::kComplex:
    case ItemType::kNumber:
      return NewNumber(token.pos, token.val, token.type);
    case ItemType::kLeftParen: {
      if (stack_depth_ >= kMaxStackDepth) return Errorf("max expression depth exceeded");
      ++stack_depth_;
      std::unique_ptr<PipeNode> pipe = Pipeline("parenthesized pipeline", ItemType::kRightParen);
      --stack_depth_;
      return pipe;
    }
    case ItemType::kString:
    case ItemType::kRawString: {
      std::optional<std::string> s = Unquote(token.val);
      if (!s) return Errorf("invalid syntax");
      return std::make_unique<StringNode>(token.pos, token.val, std::move(*s));
    }
    default:
      Backup();
      return nullptr;
  }
}

NodePtr TreeParser::UseVar(size_t pos, std::string_view name) {
  auto v = std::make_unique<VariableNode>(pos, Split(name, '.'));
  for (const std::string& var : vars_) {
    if (var == v->ident[0]) return v;
  }
  return Errorf("undefined variable " + QuoteString(v->ident[0]));
}

NodePtr TreeParser::NewNumber(size_t pos, const std::string& text, ItemType type) {
  auto n = std::make_unique<NumberNode>(pos, text);
  if (type == ItemType::kCharConstant) {
    char32_t r;
    bool multibyte;
    std::string_view tail;
    if (!UnquoteChar(std::string_view(text).substr(1), text[0], &r, &multibyte, &tail)) {
      return Errorf("invalid syntax");
    }
    if (tail != "'") return Errorf("malformed character constant: " + text);
    n->int64 = r;
    n->is_int = true;
    n->uint64 = r;
    n->is_uint = true;
    n->float64 = r;
    n->is_float = true;
    return n;
  }
  // Complex constants have no use in column templates; they are refused.
  if (type == ItemType::kComplex || (!text.empty() && text.back() == 'i')) {
    return Errorf("illegal number syntax: " + QuoteString(text));
  }
  auto u = lib::gofmt::ParseUint(text, 0, 64);
  if (u.ok()) {
    n->is_uint = true;
    n->uint64 = u.value;
  }
  if (auto i = lib::gofmt::ParseInt(text, 0, 64); i.ok()) {
    n->is_int = true;
    n->int64 = i.value;
    if (i.value == 0) {
      n->is_uint = true;  // -0
      n->uint64 = u.ok() ? u.value : 0;
    }
  }
  if (n->is_int) {
    n->is_float = true;
    n->float64 = static_cast<double>(n->int64);
  } else if (n->is_uint) {
    n->is_float = true;
    n->float64 = static_cast<double>(n->uint64);
  } else if (auto parsed = lib::gofmt::ParseFloat(text, 64); parsed.ok()) {
    const double f = parsed.value;
    // A float that looks like an integer is one too large for int64.
    if (text.find_first_of(".eEpP") == std::string::npos) {
      return Errorf("integer overflow: " + QuoteString(text));
    }
    n->is_float = true;
    n->float64 = f;
    // An integral float is also an integer where it fits.
    if (f >= -9223372036854775808.0 && f < 9223372036854775808.0 &&
        static_cast<double>(static_cast<int64_t>(f)) == f) {
      n->is_int = true;
      n->int64 = static_cast<int64_t>(f);
    }
    if (f >= 0 && f < 18446744073709551616.0 &&
        static_cast<double>(static_cast<uint64_t>(f)) == f) {
      n->is_uint = true;
      n->uint64 = static_cast<uint64_t>(f);
    }
  }
  if (!n->is_int && !n->is_uint && !n->is_float)
    return Errorf("illegal number syntax: " + QuoteString(text));
  return n;
}

}  // namespace

std::optional<Error> ParseTemplates(std::string_view name, std::string_view text,
                                    std::string_view left_delim, std::string_view right_delim,
                                    const FunctionCheck& has_function, TreeSet* trees) {
  auto owned_text = std::make_shared<const std::string>(text);
  ParseShared shared{Lexer(*owned_text, left_delim, right_delim),
                     trees,
                     has_function,
                     owned_text,
                     std::string(name),
                     std::nullopt};
  shared.lexer.SetOptions(/*emit_comment=*/false, /*break_ok=*/!has_function("break"),
                          /*continue_ok=*/!has_function("continue"));
  TreeParser top(&shared, std::string(name));
  top.ParseTop();
  return shared.error;
}

}  // namespace tq::output::tmpl
