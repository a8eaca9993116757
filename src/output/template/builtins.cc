#include "output/template/builtins.h"

#include <exception>
#include <string>
#include <vector>

#include "output/template/escape.h"
#include "output/template/format.h"

namespace tq::output::tmpl {
namespace {

CallResult Fail(std::string text) { return {Value(), Error::New(std::move(text))}; }
CallResult Ok(Value v) { return {std::move(v), std::nullopt}; }

std::string TypeName(const Value& v) { return v.IsValid() ? v.type()->name : "<nil>"; }

// Go's Sprintf for the messages that print values ("%v", "%s").
std::string Format(std::string_view format, std::initializer_list<Value> args) {
  return Sprintf(format, std::span<const Value>(args.begin(), args.size()));
}

// A part of a list: Go's slices share the list and keep the capacity beyond.
class SliceView : public ListValue {
 public:
  SliceView(std::shared_ptr<const ListValue> base, size_t offset, size_t length, size_t capacity)
      : base_(std::move(base)), offset_(offset), length_(length), capacity_(capacity) {}
  size_t Size() const override { return length_; }
  size_t Capacity() const override { return capacity_; }
  Value At(size_t i) const override { return base_->At(offset_ + i); }

 private:
  std::shared_ptr<const ListValue> base_;
  size_t offset_, length_, capacity_;
};

bool IntLike(Kind k) { return k == Kind::kInt || k == Kind::kUint; }

// Go's prepareArg: a value made fit for a parameter (call, map keys).
std::optional<Error> PrepareArg(Value value, const TypeRef& arg_type, Value* out) {
  if (arg_type.get() == DynamicType().get()) {
    *out = std::move(value);
    return std::nullopt;
  }
  if (!value.IsValid()) {
    if (!CanBeNil(*arg_type))
      return Error::New("value is nil; should be of type " + arg_type->name);
    value = Value::Zero(arg_type);
  }
  if (AssignableTo(*value.type(), *arg_type)) {
    *out = std::move(value);
    return std::nullopt;
  }
  if (IntLike(value.kind()) && IntLike(arg_type->kind)) {
    *out = ConvertInt(value, arg_type);
    return std::nullopt;
  }
  return Error::New("value has type " + value.type()->name + "; should be " + arg_type->name);
}

// Go's indexArg: an index checked against a bound.
std::optional<Error> IndexArg(const Value& index, size_t cap, int64_t* out) {
  int64_t x;
  switch (index.kind()) {
    case Kind::kInt:
      x = index.int_value();
      break;
    case Kind::kUint:
      x = static_cast<int64_t>(index.uint_value());
      break;
    case Kind::kInvalid:
      return Error::New("cannot index slice/array with nil");
    default:
      return Error::New("cannot index slice/array with type " + index.type()->name);
  }
  if (x < 0 || static_cast<uint64_t>(x) > cap)
    return Error::New("index out of range: " + std::to_string(x));
  *out = x;
  return std::nullopt;
}

CallResult Index(std::span<const Value> args) {
  Value item = IndirectInterface(args[0]);
  if (!item.IsValid()) return Fail("index of untyped nil");
  for (const Value& raw_index : args.subspan(1)) {
    Value index = IndirectInterface(raw_index);
    auto [target, is_nil] = Indirect(item);
    if (is_nil) return Fail("index of nil pointer");
    item = target;
    switch (item.kind()) {
      case Kind::kList:
      case Kind::kString: {
        int64_t x;
        if (auto err = IndexArg(index, item.Len(), &x)) return {Value(), *err};
        if (static_cast<size_t>(x) == item.Len())
          return Fail("index out of range: " + std::to_string(x));
        if (item.kind() == Kind::kString) {
          item = Value::Uint(
              static_cast<unsigned char>(item.string_value()[static_cast<size_t>(x)]), Uint8Type());
        } else {
          item = item.list()->At(static_cast<size_t>(x));
        }
        break;
      }
      case Kind::kMap: {
        Value key;
        if (auto err = PrepareArg(index, item.type()->key, &key)) return {Value(), *err};
        std::optional<Value> found;
        if (item.map() != nullptr) found = item.map()->Find(key);
        item = found ? *found : Value::Zero(item.type()->elem);
        break;
      }
      default:
        return Fail("can't index item of type " + item.type()->name);
    }
  }
  return Ok(item);
}

CallResult Slice(std::span<const Value> args) {
  Value item = IndirectInterface(args[0]);
  if (!item.IsValid()) return Fail("slice of untyped nil");
  auto [target, is_nil] = Indirect(item);
  if (is_nil) return Fail("slice of nil pointer");
  item = target;
  std::span<const Value> indexes = args.subspan(1);
  if (indexes.size() > 3) return Fail("too many slice indexes: " + std::to_string(indexes.size()));
  size_t cap;
  switch (item.kind()) {
    case Kind::kString:
      if (indexes.size() == 3) return Fail("cannot 3-index slice a string");
      cap = item.Len();
      break;
    case Kind::kList:
      cap = item.list() ? item.list()->Capacity() : 0;
      break;
    default:
      return Fail("can't slice item of type " + item.type()->name);
  }
  int64_t idx[3] = {0, static_cast<int64_t>(item.Len()), 0};
  for (size_t i = 0; i < indexes.size(); ++i) {
    if (auto err = IndexArg(IndirectInterface(indexes[i]), cap, &idx[i])) return {Value(), *err};
  }
  if (idx[0] > idx[1]) {
    return Fail("invalid slice index: " + std::to_string(idx[0]) + " > " + std::to_string(idx[1]));
  }
  size_t end_cap = cap;
  if (indexes.size() == 3) {
    if (idx[1] > idx[2]) {
      return Fail("invalid slice index: " + std::to_string(idx[1]) + " > " +
                  std::to_string(idx[2]));
    }
    end_cap = static_cast<size_t>(idx[2]);
  }
  auto from = static_cast<size_t>(idx[0]), to = static_cast<size_t>(idx[1]);
  if (item.kind() == Kind::kString) {
    return Ok(Value::String(item.string_value().substr(from, to - from), item.type()));
  }
  TypeRef type = item.type()->is_array ? ListOf(item.type()->elem) : item.type();
  std::shared_ptr<const ListValue> base = item.shared_list();
  if (base == nullptr) return Ok(Value::List(type, nullptr));  // nil[0:0] stays nil
  return Ok(Value::List(
      type, std::make_shared<SliceView>(std::move(base), from, to - from, end_cap - from)));
}

CallResult Length(std::span<const Value> args) {
  auto [item, is_nil] = Indirect(args[0]);
  if (is_nil) return Fail("len of nil pointer");
  switch (item.kind()) {
    case Kind::kList:
    case Kind::kMap:
    case Kind::kString:
      return Ok(Value::Int(static_cast<int64_t>(item.Len()), IntType()));
    case Kind::kInvalid:
      return Fail("reflect: call of reflect.Value.Type on zero Value");
    default:
      return Fail("len of type " + item.type()->name);
  }
}

bool HasStringForm(const Value& v) {
  if (!v.IsValid()) return false;
  if (v.type()->string_form) return true;
  return v.kind() == Kind::kPointer && v.type()->elem && v.type()->elem->string_form;
}

// The argument text of html, js and urlquery.
std::string EvalArgs(std::span<const Value> args) {
  if (args.size() == 1 && args[0].IsValid() && SameType(*args[0].type(), *StringType())) {
    return args[0].string_value();
  }
  std::vector<Value> printable;
  printable.reserve(args.size());
  for (const Value& a : args) {
    std::optional<Value> p = PrintableValue(a);
    printable.push_back(p ? *p : a);
  }
  return Sprint(printable);
}

enum class Basic { kNone, kBool, kInt, kFloat, kString, kUint };

Basic BasicKindOf(const Value& v) {
  switch (v.kind()) {
    case Kind::kBool:
      return Basic::kBool;
    case Kind::kInt:
      return Basic::kInt;
    case Kind::kUint:
      return Basic::kUint;
    case Kind::kFloat:
      return Basic::kFloat;
    case Kind::kString:
      return Basic::kString;
    default:
      return Basic::kNone;
  }
}

bool IsNilValue(const Value& v) { return !v.IsValid() || v.IsNil(); }

// Same dynamic type and equal contents (Go's == on interface values).
bool EqualValues(const Value& a, const Value& b) {
  if (!SameType(*a.type(), *b.type())) return false;
  switch (a.kind()) {
    case Kind::kBool:
      return a.bool_value() == b.bool_value();
    case Kind::kInt:
      return a.int_value() == b.int_value();
    case Kind::kUint:
      return a.uint_value() == b.uint_value();
    case Kind::kFloat:
      return a.float_value() == b.float_value();
    case Kind::kString:
      return a.string_value() == b.string_value();
    case Kind::kRecord:
      return a.record()->Equals(*b.record());
    case Kind::kList: {  // arrays
      if (a.Len() != b.Len()) return false;
      for (size_t i = 0; i < a.Len(); ++i) {
        if (!EqualValues(a.list()->At(i), b.list()->At(i))) return false;
      }
      return true;
    }
    default:
      return a.address() == b.address();
  }
}

CallResult CompareResult(CallResult r, bool negate) {
  if (r.error) return r;
  return Ok(Value::Bool(negate != r.value.bool_value()));
}

CallResult Le(const Value& a, const Value& b) {
  CallResult lt = Lt(a, b);
  if (lt.error || lt.value.bool_value()) return lt;
  return Eq(a, std::span<const Value>(&b, 1));
}

Function::Body Unreachable() {
  return [](std::span<const Value>) -> CallResult { return Fail("unreachable"); };
}

std::shared_ptr<const Function> Builtin(std::vector<TypeRef> params, bool variadic, TypeRef result,
                                        bool returns_error, Function::Body body) {
  auto type = FuncType(std::move(params), variadic, std::move(result), returns_error);
  return std::make_shared<const Function>(std::move(type), std::move(body));
}

FuncMap MakeBuiltins() {
  const TypeRef& dyn = DynamicType();
  const TypeRef dyns = ListOf(dyn);
  const TypeRef anys = ListOf(AnyType());
  auto escaper = [&](std::string (*escape)(std::string_view)) {
    return Builtin({anys}, true, StringType(), false, [escape](std::span<const Value> args) {
      return Ok(Value::String(escape(EvalArgs(args))));
    });
  };
  FuncMap m;
  m["and"] = Builtin({dyn, dyns}, true, dyn, false, Unreachable());
  m["call"] = Builtin({dyn, dyns}, true, dyn, true, Unreachable());
  m["html"] = escaper(&HTMLEscapeString);
  m["index"] = Builtin({dyn, dyns}, true, dyn, true, Index);
  m["slice"] = Builtin({dyn, dyns}, true, dyn, true, Slice);
  m["js"] = escaper(&JSEscapeString);
  m["len"] = Builtin({dyn}, false, IntType(), true, Length);
  m["not"] = Builtin({dyn}, false, BoolType(), false, [](std::span<const Value> args) {
    return Ok(Value::Bool(!IsTrue(IndirectInterface(args[0]))));
  });
  m["or"] = Builtin({dyn, dyns}, true, dyn, false, Unreachable());
  m["print"] = Builtin({anys}, true, StringType(), false,
                       [](std::span<const Value> args) { return Ok(Value::String(Sprint(args))); });
  m["printf"] =
      Builtin({StringType(), anys}, true, StringType(), false, [](std::span<const Value> args) {
        return Ok(Value::String(Sprintf(args[0].string_value(), args.subspan(1))));
      });
  m["println"] = Builtin({anys}, true, StringType(), false, [](std::span<const Value> args) {
    return Ok(Value::String(Sprintln(args)));
  });
  m["urlquery"] = escaper(&URLQueryEscape);
  m["eq"] = Builtin({dyn, dyns}, true, BoolType(), true,
                    [](std::span<const Value> args) { return Eq(args[0], args.subspan(1)); });
  m["ge"] = Builtin({dyn, dyn}, false, BoolType(), true, [](std::span<const Value> args) {
    return CompareResult(Lt(args[0], args[1]), true);
  });
  m["gt"] = Builtin({dyn, dyn}, false, BoolType(), true, [](std::span<const Value> args) {
    return CompareResult(Le(args[0], args[1]), true);
  });
  m["le"] = Builtin({dyn, dyn}, false, BoolType(), true,
                    [](std::span<const Value> args) { return Le(args[0], args[1]); });
  m["lt"] = Builtin({dyn, dyn}, false, BoolType(), true,
                    [](std::span<const Value> args) { return Lt(args[0], args[1]); });
  m["ne"] = Builtin({dyn, dyn}, false, BoolType(), true, [](std::span<const Value> args) {
    return CompareResult(Eq(args[0], args.subspan(1)), true);
  });
  return m;
}

}  // namespace

const FuncMap& Builtins() {
  static const FuncMap* const kBuiltins = new FuncMap(MakeBuiltins());
  return *kBuiltins;
}

bool AssignableTo(const Type& v, const Type& t) {
  return t.kind == Kind::kInterface || &t == DynamicType().get() || SameType(v, t);
}

bool CanBeNil(const Type& t) {
  switch (t.kind) {
    case Kind::kPointer:
    case Kind::kFunc:
    case Kind::kInterface:
    case Kind::kMap:
      return true;
    case Kind::kList:
      return !t.is_array;
    default:
      return &t == DynamicType().get();
  }
}

Value ConvertInt(const Value& v, const TypeRef& t) {
  uint64_t raw = v.kind() == Kind::kInt ? static_cast<uint64_t>(v.int_value()) : v.uint_value();
  int bits = t->bits > 0 && t->bits < 64 ? t->bits : 64;
  if (bits < 64) raw &= (uint64_t{1} << bits) - 1;
  if (t->kind == Kind::kUint) return Value::Uint(raw, t);
  if (bits < 64 && (raw >> (bits - 1)) != 0) raw |= ~((uint64_t{1} << bits) - 1);  // sign-extend
  return Value::Int(static_cast<int64_t>(raw), t);
}

std::optional<Value> PrintableValue(const Value& raw) {
  // An empty box prints as no value.
  Value v = raw.kind() == Kind::kInterface ? Value() : raw;
  if (v.kind() == Kind::kPointer) v = Indirect(v).first;
  if (!v.IsValid()) return Value::String("<no value>");
  if (!HasStringForm(v) && v.kind() == Kind::kFunc) return std::nullopt;
  return v;
}

CallResult SafeCall(const Function& fn, std::span<const Value> args) {
  if (!fn.body()) return Fail("reflect: call of nil function");
  CallResult r;
  try {
    r = fn.body()(args);
  } catch (const std::exception& e) {
    return Fail(e.what());
  } catch (...) {
    return Fail("unknown failure");
  }
  if (!fn.type()->returns_error) r.error.reset();
  return r;
}

CallResult CallFunction(std::string_view name, const Value& raw_fn, std::span<const Value> args) {
  Value fn = IndirectInterface(raw_fn);
  if (!fn.IsValid()) return Fail("call of nil");
  if (fn.kind() != Kind::kFunc)
    return Fail("non-function " + std::string(name) + " of type " + fn.type()->name);
  const Type& typ = *fn.type();
  size_t num_in = typ.params.size();
  TypeRef ddd_type;
  if (typ.variadic) {
    if (args.size() < num_in - 1) {
      return Fail("wrong number of args for " + std::string(name) + ": got " +
                  std::to_string(args.size()) + " want at least " + std::to_string(num_in - 1));
    }
    ddd_type = typ.params.back()->elem;
  } else if (args.size() != num_in) {
    return Fail("wrong number of args for " + std::string(name) + ": got " +
                std::to_string(args.size()) + " want " + std::to_string(num_in));
  }
  std::vector<Value> argv(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const TypeRef& arg_type = (!typ.variadic || i < num_in - 1) ? typ.params[i] : ddd_type;
    if (auto err = PrepareArg(IndirectInterface(args[i]), arg_type, &argv[i])) {
      return {Value(), Error::Wrap("arg " + std::to_string(i) + ": " + err->text(), *err)};
    }
  }
  if (fn.func() == nullptr) return Fail("reflect: call of nil function");
  return SafeCall(*fn.func(), argv);
}

CallResult Eq(const Value& raw1, std::span<const Value> others) {
  Value arg1 = IndirectInterface(raw1);
  if (others.empty()) return Fail("missing argument for comparison");
  Basic k1 = BasicKindOf(arg1);
  for (const Value& raw : others) {
    Value arg = IndirectInterface(raw);
    Basic k2 = BasicKindOf(arg);
    bool truth = false;
    if (k1 != k2) {
      // Integers compare by value whatever their sign.
      if (k1 == Basic::kInt && k2 == Basic::kUint) {
        truth =
            arg1.int_value() >= 0 && static_cast<uint64_t>(arg1.int_value()) == arg.uint_value();
      } else if (k1 == Basic::kUint && k2 == Basic::kInt) {
        truth = arg.int_value() >= 0 && arg1.uint_value() == static_cast<uint64_t>(arg.int_value());
      } else if (arg1.IsValid() && arg.IsValid()) {
        return Fail("incompatible types for comparison: " + arg1.type()->name + " and " +
                    arg.type()->name);
      }
    } else {
      switch (k1) {
        case Basic::kBool:
          truth = arg1.bool_value() == arg.bool_value();
          break;
        case Basic::kFloat:
          truth = arg1.float_value() == arg.float_value();
          break;
        case Basic::kInt:
          truth = arg1.int_value() == arg.int_value();
          break;
        case Basic::kString:
          truth = arg1.string_value() == arg.string_value();
          break;
        case Basic::kUint:
          truth = arg1.uint_value() == arg.uint_value();
          break;
        case Basic::kNone:
          if (arg1.kind() != arg.kind() && arg1.IsValid() && arg.IsValid()) {
            return Fail(
                Format("non-comparable types %s: %v, %s: %v",
                       {arg1, Value::String(TypeName(arg1)), Value::String(TypeName(arg)), arg}));
          }
          if (IsNilValue(arg1) || IsNilValue(arg)) {
            truth = IsNilValue(arg) == IsNilValue(arg1);
          } else {
            if (!arg.type()->comparable) {
              return Fail(
                  Format("non-comparable type %s: %v", {arg, Value::String(TypeName(arg))}));
            }
            truth = EqualValues(arg1, arg);
          }
          break;
      }
    }
    if (truth) return Ok(Value::Bool(true));
  }
  return Ok(Value::Bool(false));
}

CallResult Lt(const Value& raw1, const Value& raw2) {
  Value arg1 = IndirectInterface(raw1);
  Basic k1 = BasicKindOf(arg1);
  if (k1 == Basic::kNone) return Fail("invalid type for comparison");
  Value arg2 = IndirectInterface(raw2);
  Basic k2 = BasicKindOf(arg2);
  if (k2 == Basic::kNone) return Fail("invalid type for comparison");
  bool truth = false;
  if (k1 != k2) {
    if (k1 == Basic::kInt && k2 == Basic::kUint) {
      truth = arg1.int_value() < 0 || static_cast<uint64_t>(arg1.int_value()) < arg2.uint_value();
    } else if (k1 == Basic::kUint && k2 == Basic::kInt) {
      truth = arg2.int_value() >= 0 && arg1.uint_value() < static_cast<uint64_t>(arg2.int_value());
    } else {
      return Fail("incompatible types for comparison: " + arg1.type()->name + " and " +
                  arg2.type()->name);
    }
  } else {
    switch (k1) {
      case Basic::kBool:
      case Basic::kNone:
        return Fail("invalid type for comparison");
      case Basic::kFloat:
        truth = arg1.float_value() < arg2.float_value();
        break;
      case Basic::kInt:
        truth = arg1.int_value() < arg2.int_value();
        break;
      case Basic::kString:
        truth = arg1.string_value() < arg2.string_value();
        break;
      case Basic::kUint:
        truth = arg1.uint_value() < arg2.uint_value();
        break;
    }
  }
  return Ok(Value::Bool(truth));
}

}  // namespace tq::output::tmpl
