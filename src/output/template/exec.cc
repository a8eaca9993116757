// The executor: walks a template's tree against one value, evaluating
// pipelines, field steps and function calls.

#include <algorithm>
#include <string>
#include <vector>

#include "output/template/builtins.h"
#include "output/template/fmtsort.h"
#include "output/template/format.h"
#include "output/template/stack.h"
#include "output/template/template_internal.h"

namespace tq::output::tmpl {
namespace {

constexpr int kMaxExecDepth = 100000;

struct Variable {
  std::string name;  // with the leading "$"
  Value value;
};

// Go's fmt.Sprintf of the messages that print values.
std::string Format(std::string_view format, std::initializer_list<Value> args) {
  return Sprintf(format, std::span<const Value>(args.begin(), args.size()));
}

bool IsHexInt(std::string_view s) {
  return s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
         s.find_first_of("pP") == std::string_view::npos;
}

class State {
 public:
  State(const Template::Common& common, const Template::Data& tmpl, Writer& wr, int depth)
      : common_(common), tmpl_(tmpl), wr_(wr), depth_(depth) {}

  // Walks `root` with `dot` as dot and "$"; returns the first failure.
  std::optional<Error> Run(const Value& dot, const Node* root) {
    vars_.push_back({"$", dot});
    Walk(dot, root);
    return std::move(err_);
  }

  // The failure that ended the execution.
  std::optional<Error> TakeError() { return std::move(err_); }

 private:
  // How a walk ended: normally, at a break or continue, or with a failure.
  enum class Flow { kNormal, kBreak, kContinue, kFail };

  // --- failures ---
  // Records `message` located at the current node (and `wrapped` as its
  // cause); always returns false.
  bool Fail(const std::string& message, std::optional<Error> wrapped = std::nullopt) {
    if (err_) return false;
    std::string text;
    if (node_ == nullptr) {
      text = "template: " + tmpl_.name + ": " + message;
    } else {
      text = "template: " + Location(*node_) + ": executing " + QuoteString(tmpl_.name) + " at <" +
             node_->String() + ">: " + message;
    }
    Error cause =
        wrapped ? Error::Wrap(std::move(text), std::move(*wrapped)) : Error::New(std::move(text));
    err_ = Error::Exec(tmpl_.name, std::move(cause));
    return false;
  }

  // NAME:LINE:BYTE of a node: the line from 1, the byte in the line from 0.
  std::string Location(const Node& n) const {
    const Tree& tree = *tmpl_.tree;
    std::string_view text = std::string_view(*tree.text).substr(0, n.pos());
    size_t last_newline = text.rfind('\n');
    size_t byte_num =
        last_newline == std::string_view::npos ? n.pos() : n.pos() - (last_newline + 1);
    size_t line_num = 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    return tree.parse_name + ":" + std::to_string(line_num) + ":" + std::to_string(byte_num);
  }

  // --- variables ---
  void Push(const std::string& name, Value value) { vars_.push_back({name, std::move(value)}); }
  size_t Mark() const { return vars_.size(); }
  void Pop(size_t mark) { vars_.resize(mark); }

  bool SetVar(const std::string& name, const Value& value) {
    for (size_t i = vars_.size(); i-- > 0;) {
      if (vars_[i].name == name) {
        vars_[i].value = value;
        return true;
      }
    }
    return Fail("undefined variable: " + name);
  }

  void SetTopVar(size_t n, const Value& value) { vars_[vars_.size() - n].value = value; }

  bool VarValue(const std::string& name, Value* out) {
    for (size_t i = vars_.size(); i-- > 0;) {
      if (vars_[i].name == name) {
        *out = vars_[i].value;
        return true;
      }
    }
    return Fail("undefined variable: " + name);
  }

  // --- walking ---
  Flow Walk(const Value& dot, const Node* node) {
    return WithStack([&] { return WalkImpl(dot, node); });
  }

  Flow WalkImpl(const Value& dot, const Node* node) {
    node_ = node;
    switch (node->type()) {
      case NodeType::kAction: {
        const auto* action = static_cast<const ActionNode*>(node);
        // Variables persist until the end of the enclosing control; an action
        // that declares some prints nothing.
        Value val;
        if (!EvalPipeline(dot, action->pipe.get(), &val)) return Flow::kFail;
        if (action->pipe->decl.empty() && !PrintValue(*node, val)) return Flow::kFail;
        return Flow::kNormal;
      }
      case NodeType::kBreak:
        return Flow::kBreak;
      case NodeType::kContinue:
        return Flow::kContinue;
      case NodeType::kComment:
        return Flow::kNormal;
      case NodeType::kIf:
      case NodeType::kWith:
        return WalkIfOrWith(dot, *static_cast<const BranchNode*>(node));
      case NodeType::kList:
        for (const NodePtr& n : static_cast<const ListNode*>(node)->nodes) {
          Flow f = Walk(dot, n.get());
          if (f != Flow::kNormal) return f;
        }
        return Flow::kNormal;
      case NodeType::kRange:
        return WalkRange(dot, *static_cast<const BranchNode*>(node));
      case NodeType::kTemplate:
        return WalkTemplate(dot, *static_cast<const TemplateNode*>(node));
      case NodeType::kText:
        if (auto err = wr_.Write(static_cast<const TextNode*>(node)->text)) {
          err_ = std::move(err);  // the write failure itself, without the template prefix
          return Flow::kFail;
        }
        return Flow::kNormal;
      default:
        Fail("unknown node: " + node->String());
        return Flow::kFail;
    }
  }

  Flow WalkIfOrWith(const Value& dot, const BranchNode& node) {
    size_t mark = Mark();
    Value val;
    if (!EvalPipeline(dot, node.pipe.get(), &val)) return Flow::kFail;
    Flow f = Flow::kNormal;
    if (IsTrue(IndirectInterface(val))) {
      f = Walk(node.type() == NodeType::kWith ? val : dot, node.list.get());
    } else if (node.else_list) {
      f = Walk(dot, node.else_list.get());
    }
    Pop(mark);
    return f;
  }

  Flow WalkRange(const Value& dot, const BranchNode& r) {
    node_ = &r;
    size_t outer_mark = Mark();
    Value evaluated;
    if (!EvalPipeline(dot, r.pipe.get(), &evaluated)) return Flow::kFail;
    Value val = Indirect(evaluated).first;
    size_t inner_mark = Mark();
    const auto& decl = r.pipe->decl;

    // One pass; kBreak ends the loop, kFail the execution.
    auto one_iteration = [&](const Value& index, const Value& elem) -> Flow {
      if (!decl.empty()) {
        if (r.pipe->is_assign) {
          // With two variables the index comes first; with one, the element.
          if (!SetVar(decl[0]->ident[0], decl.size() > 1 ? index : elem)) return Flow::kFail;
        } else {
          SetTopVar(1, elem);  // the top one, lexically the second of two
        }
      }
      if (decl.size() > 1) {
        if (r.pipe->is_assign) {
          if (!SetVar(decl[1]->ident[0], elem)) return Flow::kFail;
        } else {
          SetTopVar(2, index);
        }
      }
      Flow f = Walk(elem, r.list.get());
      Pop(inner_mark);
      return f == Flow::kContinue ? Flow::kNormal : f;
    };
    // Ends the loop: a break ends it normally.
    auto finish = [&](Flow f) {
      Pop(outer_mark);
      return f == Flow::kFail ? Flow::kFail : Flow::kNormal;
    };

    switch (val.kind()) {
      case Kind::kList:
        if (val.Len() == 0) break;
        for (size_t i = 0; i < val.Len(); ++i) {
          Flow f = one_iteration(Value::Int(static_cast<int64_t>(i), IntType()), val.list()->At(i));
          if (f != Flow::kNormal) return finish(f);
        }
        return finish(Flow::kNormal);
      case Kind::kMap:
        if (val.Len() == 0) break;
        for (const auto& [key, value] : SortMap(val)) {
          Flow f = one_iteration(key, value);
          if (f != Flow::kNormal) return finish(f);
        }
        return finish(Flow::kNormal);
      case Kind::kInvalid:
        break;  // likely a missing map or list: not an error
      case Kind::kInt:
      case Kind::kUint: {
        if (decl.size() > 1) {
          Fail(Format("can't use %v to iterate over more than one variable", {val}));
          return Flow::kFail;
        }
        bool is_signed = val.kind() == Kind::kInt;
        uint64_t n = is_signed ? (val.int_value() > 0 ? static_cast<uint64_t>(val.int_value()) : 0)
                               : val.uint_value();
        if (n == 0) break;
        for (uint64_t i = 0; i < n; ++i) {
          Value elem = is_signed ? Value::Int(static_cast<int64_t>(i), val.type())
                                 : Value::Uint(i, val.type());
          Flow f = one_iteration(Value(), elem);
          if (f != Flow::kNormal) return finish(f);
        }
        return finish(Flow::kNormal);
      }
      default:
        Fail(Format("range can't iterate over %v", {val}));
        return Flow::kFail;
    }
    Flow f = Flow::kNormal;
    if (r.else_list) f = Walk(dot, r.else_list.get());
    Pop(outer_mark);
    return f;
  }

  Flow WalkTemplate(const Value& dot, const TemplateNode& t) {
    node_ = &t;
    std::shared_ptr<const Template::Data> tmpl = common_.Find(t.name);
    if (!tmpl) {
      Fail("template " + QuoteString(t.name) + " not defined");
      return Flow::kFail;
    }
    if (depth_ == kMaxExecDepth) {
      Fail("exceeded maximum template depth (" + std::to_string(kMaxExecDepth) + ")");
      return Flow::kFail;
    }
    // Variables declared by the pipeline stay with the caller.
    Value new_dot;
    if (!EvalPipeline(dot, t.pipe.get(), &new_dot)) return Flow::kFail;
    if (!tmpl->tree || !tmpl->tree->root) {
      node_ = nullptr;
      Fail("unknown node: %!s(<nil>)");
      return Flow::kFail;
    }
    // No dynamic scoping: the invoked template sees only "$".
    State callee(common_, *tmpl, wr_, depth_ + 1);
    if (std::optional<Error> err = callee.Run(new_dot, tmpl->tree->root.get())) {
      err_ = std::move(err);
      return Flow::kFail;
    }
    return Flow::kNormal;
  }

  bool PrintValue(const Node& n, const Value& v) {
    node_ = &n;
    std::optional<Value> printable = PrintableValue(v);
    if (!printable) return Fail("can't print " + n.String() + " of type " + v.type()->name);
    if (auto err = wr_.Write(FormatValue(*printable))) {
      err_ = std::move(err);
      return false;
    }
    return true;
  }

  // --- expressions ---
  // `final` is the value piped in from the previous command; null if none.
  bool EvalPipeline(const Value& dot, const PipeNode* pipe, Value* out) {
    if (pipe == nullptr) {
      *out = Value();
      return true;
    }
    return WithStack([&] { return EvalPipelineImpl(dot, *pipe, out); });
  }

  bool EvalPipelineImpl(const Value& dot, const PipeNode& pipe, Value* out) {
    node_ = &pipe;
    std::optional<Value> value;  // none: the missing-value marker
    for (const auto& cmd : pipe.cmds) {
      Value v;
      if (!EvalCommand(dot, *cmd, value ? &*value : nullptr, &v)) return false;
      // An empty box reads as no value.
      if (v.kind() == Kind::kInterface) v = Value();
      value = std::move(v);
    }
    Value result = value ? *value : Value();
    for (const auto& var : pipe.decl) {
      if (pipe.is_assign) {
        if (!SetVar(var->ident[0], result)) return false;
      } else {
        Push(var->ident[0], result);
      }
    }
    *out = std::move(result);
    return true;
  }

  bool NotAFunction(std::span<const NodePtr> args, const Value* final) {
    if (args.size() > 1 || final != nullptr)
      return Fail("can't give argument to non-function " + args[0]->String());
    return true;
  }

  bool EvalCommand(const Value& dot, const CommandNode& cmd, const Value* final, Value* out) {
    const Node* first = cmd.args[0].get();
    std::span<const NodePtr> args(cmd.args);
    switch (first->type()) {
      case NodeType::kField:
        return EvalFieldNode(dot, *static_cast<const FieldNode*>(first), args.size(), final, out);
      case NodeType::kChain:
        return EvalChainNode(dot, *static_cast<const ChainNode*>(first), args.size(), final, out);
      case NodeType::kIdentifier:
        return EvalFunction(dot, *static_cast<const IdentifierNode*>(first), cmd, args, final, out);
      case NodeType::kPipe:
        // A parenthesised pipeline takes no arguments and no piped value.
        if (!NotAFunction(args, final)) return false;
        return EvalPipeline(dot, static_cast<const PipeNode*>(first), out);
      case NodeType::kVariable:
        return EvalVariableNode(*static_cast<const VariableNode*>(first), args, final, out);
      default:
        break;
    }
    node_ = first;
    if (!NotAFunction(args, final)) return false;
    switch (first->type()) {
      case NodeType::kBool:
        *out = Value::Bool(static_cast<const BoolNode*>(first)->value);
        return true;
      case NodeType::kDot:
        *out = dot;
        return true;
      case NodeType::kNil:
        return Fail("nil is not a command");
      case NodeType::kNumber:
        return IdealConstant(*static_cast<const NumberNode*>(first), out);
      case NodeType::kString:
        *out = Value::String(static_cast<const StringNode*>(first)->text);
        return true;
      default:
        return Fail("can't evaluate command " + QuoteString(first->String()));
    }
  }

  // A number constant without a parameter type: float when written as one,
  // else the native int.
  bool IdealConstant(const NumberNode& constant, Value* out) {
    node_ = &constant;
    const std::string& text = constant.text;
    if (constant.is_float && !IsHexInt(text) && !(text.size() > 0 && text[0] == '\'') &&
        text.find_first_of(".eEpP") != std::string::npos) {
      *out = Value::Float(constant.float64);
      return true;
    }
    if (constant.is_int) {
      if (constant.int64 < INT32_MIN || constant.int64 > INT32_MAX)
        return Fail(text + " overflows int");
      *out = Value::Int(constant.int64, IntType());
      return true;
    }
    if (constant.is_uint) return Fail(text + " overflows int");
    *out = Value();
    return true;
  }

  bool EvalFieldNode(const Value& dot, const FieldNode& field, size_t nargs, const Value* final,
                     Value* out) {
    node_ = &field;
    return EvalFieldChain(dot, field.ident, nargs, final, out);
  }

  bool EvalChainNode(const Value& dot, const ChainNode& chain, size_t nargs, const Value* final,
                     Value* out) {
    node_ = &chain;
    if (chain.field.empty()) return Fail("internal error: no fields in evalChainNode");
    if (chain.node->type() == NodeType::kNil)
      return Fail("indirection through explicit nil in " + chain.String());
    Value pipe;
    if (!EvalArg(dot, nullptr, *chain.node, &pipe)) return false;
    return EvalFieldChain(pipe, chain.field, nargs, final, out);
  }

  bool EvalVariableNode(const VariableNode& variable, std::span<const NodePtr> args,
                        const Value* final, Value* out) {
    node_ = &variable;
    Value value;
    if (!VarValue(variable.ident[0], &value)) return false;
    if (variable.ident.size() == 1) {
      // A bare variable takes no arguments and no piped value.
      if (args.size() > 1 || final != nullptr) {
        return Fail("can't give argument to non-function " +
                    (args.empty() ? variable.String() : args[0]->String()));
      }
      *out = std::move(value);
      return true;
    }
    return EvalFieldChain(value, std::span<const std::string>(variable.ident).subspan(1),
                          args.size(), final, out);
  }

  // Every step but the last gets no arguments; the last one gets the command's.
  bool EvalFieldChain(const Value& receiver, std::span<const std::string> ident, size_t nargs,
                      const Value* final, Value* out) {
    Value r = receiver;
    for (size_t i = 0; i + 1 < ident.size(); ++i) {
      Value next;
      if (!EvalField(ident[i], /*has_args=*/false, r, &next)) return false;
      r = std::move(next);
    }
    return EvalField(ident.back(), nargs > 1 || final != nullptr, r, out);
  }

  // Asks the first summary resolver found on the receiver or behind its
  // pointers. Returns true when one answered (resolved or not).
  bool LookupSummaryField(const Value& receiver, const std::string& name, Resolution* res) {
    const Value* cur = &receiver;
    while (cur != nullptr && cur->IsValid()) {
      if ((cur->kind() == Kind::kPointer || cur->kind() == Kind::kInterface) && cur->IsNil())
        return false;
      if (cur->type()->summary_field) {
        try {
          *res = cur->type()->summary_field(*cur, name);
        } catch (const std::exception& e) {
          *res = Resolution{false, Value(), Error::New(e.what())};
        } catch (...) {
          *res = Resolution{false, Value(), Error::New("unknown failure")};
        }
        return true;
      }
      if (cur->kind() != Kind::kPointer) return false;
      cur = cur->target();
    }
    return false;
  }

  bool EvalField(const std::string& name, bool has_args, const Value& receiver, Value* out) {
    if (!receiver.IsValid()) {
      if (common_.missing_key == MissingKey::kError)
        return Fail("nil data; no entry for key " + QuoteString(name));
      *out = Value();
      return true;
    }
    const std::string& typ = receiver.type()->name;  // before any indirection, for messages

    Resolution res;
    if (LookupSummaryField(receiver, name, &res)) {
      if (res.error)
        return Fail("error resolving summary field " + name + ": " + res.error->text(), *res.error);
      if (res.resolved) {
        if (has_args)
          return Fail(name + " is a summary field and cannot be invoked with arguments");
        *out = res.value;
        return true;
      }
    }

    auto [r, is_nil] = Indirect(receiver);
    if (r.kind() == Kind::kInterface && is_nil) return FailWith(Error::NilField(typ, name));
    switch (r.kind()) {
      case Kind::kRecord: {
        FieldLookup field = r.record()->Field(name);
        switch (field.status) {
          case FieldLookup::Status::kFound:
            if (has_args) return Fail(name + " has arguments but cannot be invoked as function");
            *out = std::move(field.value);
            return true;
          case FieldLookup::Status::kUnexported:
            return Fail(name + " is an unexported field of struct type " + typ);
          case FieldLookup::Status::kNilEmbedded:
            return FailWith(Error::NilField(typ, name));
          case FieldLookup::Status::kNotFound:
            break;
        }
        break;
      }
      case Kind::kMap: {
        const TypeRef& key_type = r.type()->key;
        if (key_type && AssignableTo(*StringType(), *key_type)) {
          if (has_args) return Fail(name + " is not a method but has arguments");
          std::optional<Value> found;
          if (r.map() != nullptr) found = r.map()->Find(Value::String(name));
          if (found) {
            *out = std::move(*found);
            return true;
          }
          switch (common_.missing_key) {
            case MissingKey::kInvalid:
              *out = Value();
              return true;
            case MissingKey::kZero:
              *out = Value::Zero(r.type()->elem);
              return true;
            case MissingKey::kError:
              return Fail("map has no entry for key " + QuoteString(name));
          }
        }
        break;
      }
      case Kind::kPointer: {  // always nil here
        const TypeRef& elem = r.type()->elem;
        if (elem && elem->kind == Kind::kRecord && elem->has_field && !elem->has_field(name)) break;
        if (is_nil) return FailWith(Error::NilField(typ, name));
        break;
      }
      default:
        break;
    }
    return FailWith(Error::MissingField(typ, name));
  }

  // A typed field failure placed with "%w": its text is the message and it
  // stays in the chain of causes.
  bool FailWith(Error e) {
    std::string text = e.text();
    return Fail(text, std::move(e));
  }

  bool EvalFunction(const Value& dot, const IdentifierNode& node, const Node& cmd,
                    std::span<const NodePtr> args, const Value* final, Value* out) {
    node_ = &node;
    bool is_builtin = false;
    std::shared_ptr<const Function> fn = common_.FindFunction(node.ident, &is_builtin);
    if (!fn) return Fail(QuoteString(node.ident) + " is not a defined function");
    return EvalCall(dot, *fn, is_builtin, cmd, node.ident, args, final, out);
  }

  bool EvalCall(const Value& dot, const Function& fn, bool is_builtin, const Node& node,
                const std::string& name, std::span<const NodePtr> all_args, const Value* final,
                Value* out) {
    // The first node names the function and is no argument.
    std::span<const NodePtr> args = all_args.empty() ? all_args : all_args.subspan(1);
    const Type& typ = *fn.type();
    size_t num_in = args.size() + (final != nullptr ? 1 : 0);
    size_t num_fixed = args.size();
    if (typ.variadic) {
      num_fixed = typ.params.size() - 1;
      if (num_in < num_fixed) {
        return Fail("wrong number of args for " + name + ": want at least " +
                    std::to_string(typ.params.size() - 1) + " got " + std::to_string(args.size()));
      }
    } else if (num_in != typ.params.size()) {
      return Fail("wrong number of args for " + name + ": want " +
                  std::to_string(typ.params.size()) + " got " + std::to_string(num_in));
    }

    // "and" and "or" evaluate their arguments only as far as needed.
    if (is_builtin && (name == "and" || name == "or")) {
      const TypeRef& arg_type = typ.params[0];
      Value v;
      for (const NodePtr& arg : args) {
        if (!EvalArg(dot, arg_type, *arg, &v)) return false;
        if (IsTrue(IndirectInterface(v)) == (name == "or")) {
          *out = std::move(v);
          return true;
        }
      }
      if (final != nullptr && !ValidateType(*final, arg_type, &v)) return false;
      *out = std::move(v);
      return true;
    }

    std::vector<Value> argv(num_in);
    size_t i = 0;
    for (; i < num_fixed && i < args.size(); ++i) {
      if (!EvalArg(dot, typ.params[i], *args[i], &argv[i])) return false;
    }
    if (typ.variadic) {
      const TypeRef& elem = typ.params.back()->elem;
      for (; i < args.size(); ++i) {
        if (!EvalArg(dot, elem, *args[i], &argv[i])) return false;
      }
    }
    if (final != nullptr) {
      TypeRef t = typ.params.back();
      if (typ.variadic) t = num_in - 1 < num_fixed ? typ.params[num_in - 1] : t->elem;
      if (!ValidateType(*final, t, &argv[i])) return false;
    }

    CallResult result;
    if (is_builtin && name == "call") {
      // The callee's name goes first, for messages.
      std::string callee;
      if (args.empty()) {
        if (final->kind() == Kind::kString) {
          callee = final->string_value();
        } else {
          callee = final->IsValid() ? "<" + final->type()->name + " Value>" : "<invalid Value>";
        }
      } else {
        callee = args[0]->String();
      }
      result = CallFunction(callee, argv[0], std::span<const Value>(argv).subspan(1));
    } else {
      result = SafeCall(fn, argv);
    }
    if (result.error) {
      node_ = &node;
      return Fail("error calling " + name + ": " + result.error->text(), *result.error);
    }
    *out = std::move(result.value);
    return true;
  }

  // Evaluates an argument node for a parameter of type `typ` (null: any type).
  bool EvalArg(const Value& dot, const TypeRef& typ, const Node& n, Value* out) {
    node_ = &n;
    Value v;
    switch (n.type()) {
      case NodeType::kDot:
        return ValidateType(dot, typ, out);
      case NodeType::kNil:
        if (typ && CanBeNil(*typ)) {
          *out = Value::Zero(typ);
          return true;
        }
        return Fail("cannot assign nil to " + (typ ? typ->name : std::string("<nil>")));
      case NodeType::kField:
        if (!EvalFieldNode(dot, static_cast<const FieldNode&>(n), 1, nullptr, &v)) return false;
        return ValidateType(v, typ, out);
      case NodeType::kVariable:
        if (!EvalVariableNode(static_cast<const VariableNode&>(n), {}, nullptr, &v)) return false;
        return ValidateType(v, typ, out);
      case NodeType::kPipe:
        if (!EvalPipeline(dot, static_cast<const PipeNode*>(&n), &v)) return false;
        return ValidateType(v, typ, out);
      case NodeType::kIdentifier: {
        const auto& ident = static_cast<const IdentifierNode&>(n);
        if (!EvalFunction(dot, ident, ident, {}, nullptr, &v)) return false;
        return ValidateType(v, typ, out);
      }
      case NodeType::kChain:
        if (!EvalChainNode(dot, static_cast<const ChainNode&>(n), 0, nullptr, &v)) return false;
        return ValidateType(v, typ, out);
      default:
        break;
    }
    if (typ) {
      if (typ.get() == DynamicType().get() || typ->kind == Kind::kInterface)
        return EvalEmptyInterface(dot, n, out);
      switch (typ->kind) {
        case Kind::kBool:
          if (n.type() == NodeType::kBool) {
            *out = Value::Bool(static_cast<const BoolNode&>(n).value);
            return true;
          }
          return Fail("expected bool; found " + n.String());
        case Kind::kString:
          if (n.type() == NodeType::kString) {
            *out = Value::String(static_cast<const StringNode&>(n).text, typ);
            return true;
          }
          return Fail("expected string; found " + n.String());
        case Kind::kInt:
          if (n.type() == NodeType::kNumber && static_cast<const NumberNode&>(n).is_int) {
            *out =
                ConvertInt(Value::Int(static_cast<const NumberNode&>(n).int64, Int64Type()), typ);
            return true;
          }
          return Fail("expected integer; found " + n.String());
        case Kind::kUint:
          if (n.type() == NodeType::kNumber && static_cast<const NumberNode&>(n).is_uint) {
            *out = ConvertInt(Value::Uint(static_cast<const NumberNode&>(n).uint64, Uint64Type()),
                              typ);
            return true;
          }
          return Fail("expected unsigned integer; found " + n.String());
        case Kind::kFloat:
          if (n.type() == NodeType::kNumber && static_cast<const NumberNode&>(n).is_float) {
            double f = static_cast<const NumberNode&>(n).float64;
            if (typ->bits == 32) f = static_cast<float>(f);
            *out = Value::Float(f, typ);
            return true;
          }
          return Fail("expected float; found " + n.String());
        default:
          break;
      }
    }
    return Fail("can't handle " + n.String() + " for arg of type " +
                (typ ? typ->name : std::string("<nil>")));
  }

  // A constant for a parameter of the empty interface or dynamic type.
  bool EvalEmptyInterface(const Value& dot, const Node& n, Value* out) {
    node_ = &n;
    switch (n.type()) {
      case NodeType::kBool:
        *out = Value::Bool(static_cast<const BoolNode&>(n).value);
        return true;
      case NodeType::kDot:
        *out = dot;
        return true;
      case NodeType::kNumber:
        return IdealConstant(static_cast<const NumberNode&>(n), out);
      case NodeType::kString:
        *out = Value::String(static_cast<const StringNode&>(n).text);
        return true;
      default:
        return Fail("can't handle assignment of " + n.String() + " to empty interface argument");
    }
  }

  // Checks that `value` may be passed as `typ` (null: any), adjusting it once.
  bool ValidateType(const Value& value, const TypeRef& typ, Value* out) {
    if (!value.IsValid()) {
      if (!typ) {
        *out = Value();
        return true;
      }
      if (CanBeNil(*typ)) {
        *out = Value::Zero(typ);
        return true;
      }
      return Fail("invalid value; expected " + typ->name);
    }
    if (!typ || typ.get() == DynamicType().get() || AssignableTo(*value.type(), *typ)) {
      *out = value;
      return true;
    }
    // One dereference may do.
    if (value.kind() == Kind::kPointer && value.type()->elem &&
        AssignableTo(*value.type()->elem, *typ)) {
      if (value.target() == nullptr) return Fail("dereference of nil pointer of type " + typ->name);
      *out = *value.target();
      return true;
    }
    return Fail("wrong type for value; expected " + typ->name + "; got " + value.type()->name);
  }

  const Template::Common& common_;
  const Template::Data& tmpl_;
  Writer& wr_;
  int depth_;
  const Node* node_ = nullptr;  // the node being evaluated, for messages
  std::vector<Variable> vars_;
  std::optional<Error> err_;
};

}  // namespace

std::optional<Error> ExecuteTree(const Template::Common& common, const Template::Data& data,
                                 Writer& out, const Value& dot) {
  State state(common, data, out, 0);
  if (!data.tree || !data.tree->root) {
    return Error::Exec(data.name,
                       Error::New("template: " + data.name + ": " + QuoteString(data.name) +
                                  " is an incomplete or empty template"));
  }
  return state.Run(dot, data.tree->root.get());
}

}  // namespace tq::output::tmpl
