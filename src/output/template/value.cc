#include "output/template/value.h"

namespace tq::output::tmpl {
namespace {

TypeRef Basic(Kind kind, std::string name, int bits, bool comparable = true) {
  auto t = std::make_shared<Type>();
  t->kind = kind;
  t->name = std::move(name);
  t->bits = bits;
  t->comparable = comparable;
  return t;
}

}  // namespace

const TypeRef& BoolType() {
  static const TypeRef t = Basic(Kind::kBool, "bool", 0);
  return t;
}
const TypeRef& IntType() {
  static const TypeRef t = Basic(Kind::kInt, "int", 32);
  return t;
}
const TypeRef& Int8Type() {
  static const TypeRef t = Basic(Kind::kInt, "int8", 8);
  return t;
}
const TypeRef& Int16Type() {
  static const TypeRef t = Basic(Kind::kInt, "int16", 16);
  return t;
}
const TypeRef& Int32Type() {
  static const TypeRef t = Basic(Kind::kInt, "int32", 32);
  return t;
}
const TypeRef& Int64Type() {
  static const TypeRef t = Basic(Kind::kInt, "int64", 64);
  return t;
}
const TypeRef& UintType() {
  static const TypeRef t = Basic(Kind::kUint, "uint", 32);
  return t;
}
const TypeRef& Uint8Type() {
  static const TypeRef t = Basic(Kind::kUint, "uint8", 8);
  return t;
}
const TypeRef& Uint16Type() {
  static const TypeRef t = Basic(Kind::kUint, "uint16", 16);
  return t;
}
const TypeRef& Uint32Type() {
  static const TypeRef t = Basic(Kind::kUint, "uint32", 32);
  return t;
}
const TypeRef& Uint64Type() {
  static const TypeRef t = Basic(Kind::kUint, "uint64", 64);
  return t;
}
const TypeRef& Float32Type() {
  static const TypeRef t = Basic(Kind::kFloat, "float32", 32);
  return t;
}
const TypeRef& Float64Type() {
  static const TypeRef t = Basic(Kind::kFloat, "float64", 64);
  return t;
}
const TypeRef& StringType() {
  static const TypeRef t = Basic(Kind::kString, "string", 0);
  return t;
}
const TypeRef& AnyType() {
  static const TypeRef t = Basic(Kind::kInterface, "interface {}", 0);
  return t;
}
const TypeRef& DynamicType() {
  // Values of this type never exist; it only marks parameters.
  static const TypeRef t = Basic(Kind::kRecord, "reflect.Value", 0, false);
  return t;
}

TypeRef ListOf(TypeRef elem) {
  auto t = std::make_shared<Type>();
  t->kind = Kind::kList;
  t->name = "[]" + elem->name;
  t->elem = std::move(elem);
  return t;
}

TypeRef ArrayOf(size_t length, TypeRef elem) {
  auto t = std::make_shared<Type>();
  t->kind = Kind::kList;
  t->name = "[" + std::to_string(length) + "]" + elem->name;
  t->is_array = true;
  t->comparable = elem->comparable;
  t->elem = std::move(elem);
  return t;
}

TypeRef MapOf(TypeRef key, TypeRef elem) {
  auto t = std::make_shared<Type>();
  t->kind = Kind::kMap;
  t->name = "map[" + key->name + "]" + elem->name;
  t->key = std::move(key);
  t->elem = std::move(elem);
  return t;
}

TypeRef PointerTo(TypeRef elem) {
  auto t = std::make_shared<Type>();
  t->kind = Kind::kPointer;
  t->name = "*" + elem->name;
  t->comparable = true;
  t->elem = std::move(elem);
  return t;
}

std::shared_ptr<Type> RecordType(std::string name, std::vector<std::string> fields) {
  auto t = std::make_shared<Type>();
  t->kind = Kind::kRecord;
  t->name = std::move(name);
  t->has_field = [fields = std::move(fields)](std::string_view f) {
    for (const std::string& field : fields) {
      if (field == f) return true;
    }
    return false;
  };
  return t;
}

std::shared_ptr<Type> EnumType(std::string name, std::map<int64_t, std::string> names) {
  auto t = std::make_shared<Type>();
  t->kind = Kind::kInt;
  t->name = std::move(name);
  t->bits = 32;
  t->comparable = true;
  t->string_form = [names = std::move(names)](const Value& v) {
    auto it = names.find(v.int_value());
    return it != names.end() ? it->second : std::to_string(v.int_value());
  };
  return t;
}

TypeRef FuncType(std::vector<TypeRef> params, bool variadic, TypeRef result, bool returns_error) {
  auto t = std::make_shared<Type>();
  t->kind = Kind::kFunc;
  std::string name = "func(";
  for (size_t i = 0; i < params.size(); ++i) {
    if (i > 0) name += ", ";
    if (variadic && i + 1 == params.size() && params[i]->elem) {
      name += "..." + params[i]->elem->name;
    } else {
      name += params[i]->name;
    }
  }
  name += ")";
  if (result) {
    name += returns_error ? " (" + result->name + ", error)" : " " + result->name;
  }
  t->name = std::move(name);
  t->params = std::move(params);
  t->variadic = variadic;
  t->result = std::move(result);
  t->returns_error = returns_error;
  return t;
}

bool SameType(const Type& a, const Type& b) {
  return &a == &b || (a.kind == b.kind && a.name == b.name);
}

std::vector<std::pair<std::string, Value>> RecordValue::Fields() const { return {}; }

Value Value::Bool(bool v) { return Value(BoolType(), v); }
Value Value::Int(int64_t v, TypeRef type) { return Value(std::move(type), v); }
Value Value::Uint(uint64_t v, TypeRef type) { return Value(std::move(type), v); }
Value Value::Float(double v, TypeRef type) { return Value(std::move(type), v); }
Value Value::String(std::string v, TypeRef type) { return Value(std::move(type), std::move(v)); }
Value Value::List(TypeRef type, std::shared_ptr<const ListValue> items) {
  return Value(std::move(type), std::move(items));
}
Value Value::Map(TypeRef type, std::shared_ptr<const MapValue> entries) {
  return Value(std::move(type), std::move(entries));
}
Value Value::Record(TypeRef type, std::shared_ptr<const RecordValue> record) {
  return Value(std::move(type), std::move(record));
}
Value Value::Pointer(TypeRef type, std::shared_ptr<const Value> target) {
  return Value(std::move(type), std::move(target));
}
Value Value::NilInterface(TypeRef type) { return Value(std::move(type), std::monostate{}); }
Value Value::Func(std::shared_ptr<const Function> fn) {
  TypeRef type = fn->type();
  return Value(std::move(type), std::move(fn));
}

Value Value::Zero(const TypeRef& type) {
  if (!type) return Value();
  switch (type->kind) {
    case Kind::kInvalid:
      return Value();
    case Kind::kBool:
      return Value(type, false);
    case Kind::kInt:
      return Value(type, int64_t{0});
    case Kind::kUint:
      return Value(type, uint64_t{0});
    case Kind::kFloat:
      return Value(type, 0.0);
    case Kind::kString:
      return Value(type, std::string());
    case Kind::kList:
      if (type->is_array) return Value();  // arrays have no nil form; adapters give them
      return Value(type, std::shared_ptr<const ListValue>());
    case Kind::kMap:
      return Value(type, std::shared_ptr<const MapValue>());
    case Kind::kRecord:
      return type->zero ? type->zero() : Value();
    case Kind::kPointer:
      return Value(type, std::shared_ptr<const Value>());
    case Kind::kInterface:
      return Value(type, std::monostate{});
    case Kind::kFunc:
      return Value(type, std::shared_ptr<const Function>());
  }
  return Value();
}

const ListValue* Value::list() const {
  auto* p = std::get_if<std::shared_ptr<const ListValue>>(&data_);
  return p ? p->get() : nullptr;
}
std::shared_ptr<const ListValue> Value::shared_list() const {
  auto* p = std::get_if<std::shared_ptr<const ListValue>>(&data_);
  return p ? *p : nullptr;
}
const MapValue* Value::map() const {
  auto* p = std::get_if<std::shared_ptr<const MapValue>>(&data_);
  return p ? p->get() : nullptr;
}
const RecordValue* Value::record() const {
  auto* p = std::get_if<std::shared_ptr<const RecordValue>>(&data_);
  return p ? p->get() : nullptr;
}
const Value* Value::target() const {
  auto* p = std::get_if<std::shared_ptr<const Value>>(&data_);
  return p ? p->get() : nullptr;
}
const Function* Value::func() const {
  auto* p = std::get_if<std::shared_ptr<const Function>>(&data_);
  return p ? p->get() : nullptr;
}

const void* Value::address() const {
  switch (kind()) {
    case Kind::kList:
      return list();
    case Kind::kMap:
      return map();
    case Kind::kRecord:
      return record();
    case Kind::kPointer:
      return target();
    case Kind::kFunc:
      return func();
    default:
      return nullptr;
  }
}

bool Value::IsNil() const {
  switch (kind()) {
    case Kind::kList:
      return list() == nullptr;
    case Kind::kMap:
      return map() == nullptr;
    case Kind::kPointer:
      return target() == nullptr;
    case Kind::kFunc:
      return func() == nullptr;
    case Kind::kInterface:
      return true;
    default:
      return false;
  }
}

size_t Value::Len() const {
  switch (kind()) {
    case Kind::kList:
      return list() ? list()->Size() : 0;
    case Kind::kMap:
      return map() ? map()->Size() : 0;
    case Kind::kString:
      return string_value().size();
    default:
      return 0;
  }
}

Value BytesList::At(size_t i) const {
  return Value::Uint(static_cast<unsigned char>(bytes_[i]), Uint8Type());
}

bool KeysEqual(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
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
    case Kind::kInvalid:
    case Kind::kInterface:
      return true;
    default:
      return a.address() == b.address();
  }
}

std::optional<Value> EntryMap::Find(const Value& key) const {
  for (const auto& [k, v] : entries_) {
    if (KeysEqual(k, key)) return v;
  }
  return std::nullopt;
}

FieldLookup FieldRecord::Field(std::string_view name) const {
  for (const auto& [field, value] : fields_) {
    if (field == name) {
      bool exported = !field.empty() && !(field[0] >= 'a' && field[0] <= 'z') && field[0] != '_';
      return {exported ? FieldLookup::Status::kFound : FieldLookup::Status::kUnexported, value};
    }
  }
  return {};
}

Value MakeList(TypeRef elem, std::vector<Value> items) {
  return Value::List(ListOf(std::move(elem)), std::make_shared<VectorList>(std::move(items)));
}

Value MakeBytes(std::string bytes) {
  static const TypeRef kBytes = ListOf(Uint8Type());
  return Value::List(kBytes, std::make_shared<BytesList>(std::move(bytes)));
}

Value MakeMap(TypeRef key, TypeRef elem, std::vector<std::pair<Value, Value>> entries) {
  return Value::Map(MapOf(std::move(key), std::move(elem)),
                    std::make_shared<EntryMap>(std::move(entries)));
}

Value MakeRecord(const TypeRef& type, std::vector<std::pair<std::string, Value>> fields) {
  return Value::Record(type, std::make_shared<FieldRecord>(std::move(fields)));
}

Value MakePointer(Value target) {
  TypeRef type = PointerTo(target.type());
  return Value::Pointer(std::move(type), std::make_shared<const Value>(std::move(target)));
}

Value NilPointer(TypeRef elem) { return Value::Pointer(PointerTo(std::move(elem)), nullptr); }

Value MakeFunc(std::vector<TypeRef> params, bool variadic, TypeRef result, bool returns_error,
               Function::Body body) {
  auto type = FuncType(std::move(params), variadic, std::move(result), returns_error);
  return Value::Func(std::make_shared<const Function>(std::move(type), std::move(body)));
}

std::pair<Value, bool> Indirect(const Value& v) {
  const Value* cur = &v;
  while (cur->kind() == Kind::kPointer || cur->kind() == Kind::kInterface) {
    if (cur->IsNil()) return {*cur, true};
    cur = cur->target();
  }
  return {*cur, false};
}

Value IndirectInterface(const Value& v) {
  // Boxes only ever exist empty: values are held unboxed.
  if (v.kind() == Kind::kInterface) return Value();
  return v;
}

bool IsTrue(const Value& v) {
  switch (v.kind()) {
    case Kind::kInvalid:
      return false;
    case Kind::kList:
    case Kind::kMap:
    case Kind::kString:
      return v.Len() > 0;
    case Kind::kBool:
      return v.bool_value();
    case Kind::kInt:
      return v.int_value() != 0;
    case Kind::kUint:
      return v.uint_value() != 0;
    case Kind::kFloat:
      return v.float_value() != 0;
    case Kind::kPointer:
    case Kind::kFunc:
    case Kind::kInterface:
      return !v.IsNil();
    case Kind::kRecord:
      return true;
  }
  return false;
}

std::optional<std::string> StringForm(const Value& v) {
  if (!v.IsValid()) return std::nullopt;
  if (v.type()->string_form) return v.type()->string_form(v);
  if (v.kind() == Kind::kPointer && v.type()->elem && v.type()->elem->string_form) {
    const Value* target = v.target();
    if (target == nullptr) return std::string("<nil>");
    return v.type()->elem->string_form(*target);
  }
  return std::nullopt;
}

}  // namespace tq::output::tmpl
