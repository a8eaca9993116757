// The dynamic values that field templates work on. They follow Go's value
// model as far as templates can tell: kinds, typed nils, pointers that may be
// nil, records with named fields, and types with a printable string form and
// an optional summary resolver. Adapters (protobuf messages, the program's own
// result rows) build Values from their data; the engine never sees the data.
//
// Adapters model a oneof as a record holding every member, unset members being
// nil pointers, so that a template naming a member that is not set reads nil
// instead of failing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "output/template/error.h"

namespace tq::output::tmpl {

enum class Kind : uint8_t {
  kInvalid,  // no value
  kBool,
  kInt,    // signed integers of any width
  kUint,   // unsigned integers of any width
  kFloat,  // 32 or 64 bits
  kString,
  kList,  // lists and fixed arrays
  kMap,
  kRecord,
  kPointer,    // a reference to one value; may be nil
  kInterface,  // only ever a nil box: the zero value of "any"
  kFunc,
};

class Value;
struct Type;
class Function;
using TypeRef = std::shared_ptr<const Type>;

// What a summary resolver answers for a field name.
struct Resolution;

// A type: what messages name, what arguments are checked against, and the
// method-like hooks Go values carry.
struct Type {
  Kind kind = Kind::kInvalid;
  // The spelling in messages: "int", "string", "[]string", "map[string]int",
  // "*iam.Subject", "interface {}".
  std::string name;
  int bits = 0;             // numbers: 8, 16, 32 or 64
  bool is_array = false;    // a fixed-length list
  bool comparable = false;  // "eq" may compare two values of this type
  TypeRef elem;             // list and map element, pointer target
  TypeRef key;              // map key
  // Functions: parameters (the last one a list when variadic) and results.
  std::vector<TypeRef> params;
  bool variadic = false;
  TypeRef result;
  bool returns_error = false;

  // The printed form (Go's String or Error method), when the type has one.
  // A record type's form also serves pointers to it.
  std::function<std::string(const Value&)> string_form;
  // A summary resolver (computed columns), when the type has one.
  std::function<Resolution(const Value&, std::string_view name)> summary_field;
  // Records: whether the type has a field of that name (asked for nil pointers).
  std::function<bool(std::string_view name)> has_field;
  // Records: the zero value of the type (a missing map entry); none gives no value.
  std::function<Value()> zero;
};

// The basic types. "int" and "uint" are 32 bits wide, as the native integer
// of the program that the engine's behaviour comes from.
const TypeRef& BoolType();
const TypeRef& IntType();
const TypeRef& Int8Type();
const TypeRef& Int16Type();
const TypeRef& Int32Type();
const TypeRef& Int64Type();
const TypeRef& UintType();
const TypeRef& Uint8Type();
const TypeRef& Uint16Type();
const TypeRef& Uint32Type();
const TypeRef& Uint64Type();
const TypeRef& Float32Type();
const TypeRef& Float64Type();
const TypeRef& StringType();
// The empty interface: a parameter of this type takes any value.
const TypeRef& AnyType();
// The dynamic-value parameter type ("reflect.Value"): takes any value
// unchanged, including no value.
const TypeRef& DynamicType();

TypeRef ListOf(TypeRef elem);
TypeRef ArrayOf(size_t length, TypeRef elem);
TypeRef MapOf(TypeRef key, TypeRef elem);
TypeRef PointerTo(TypeRef elem);
// A named record type whose fields are `fields` (used for nil pointers);
// callers may add hooks before sharing it.
std::shared_ptr<Type> RecordType(std::string name, std::vector<std::string> fields);
// A named integer type such as an enum, printed through `names` when the
// number has an entry there, else as the number.
std::shared_ptr<Type> EnumType(std::string name, std::map<int64_t, std::string> names);
TypeRef FuncType(std::vector<TypeRef> params, bool variadic, TypeRef result, bool returns_error);

// Types are the same when they are one object or have the same kind and name.
bool SameType(const Type& a, const Type& b);

class ListValue {
 public:
  virtual ~ListValue() = default;
  virtual size_t Size() const = 0;
  // Elements reachable by re-slicing; at least Size().
  virtual size_t Capacity() const { return Size(); }
  // The element at `i` < Capacity().
  virtual Value At(size_t i) const = 0;
};

class MapValue {
 public:
  virtual ~MapValue() = default;
  virtual size_t Size() const = 0;
  // Every entry, in any order; callers sort them.
  virtual std::vector<std::pair<Value, Value>> Entries() const = 0;
  // The value under `key`, or none.
  virtual std::optional<Value> Find(const Value& key) const = 0;
};

struct FieldLookup;

class RecordValue {
 public:
  virtual ~RecordValue() = default;
  // Looks a field up by its exact name (fields of embedded records included).
  virtual FieldLookup Field(std::string_view name) const = 0;
  // Every field in declaration order, for printing as {a b c}.
  virtual std::vector<std::pair<std::string, Value>> Fields() const;
  // Equality for "eq" when the record type is comparable.
  virtual bool Equals(const RecordValue& other) const { return this == &other; }
};

struct CallResult;

// A function callable from templates: its type (parameters and results) and
// its body, which receives the arguments flattened (variadic ones included).
class Function {
 public:
  using Body = std::function<CallResult(std::span<const Value> args)>;
  Function(TypeRef type, Body body) : type_(std::move(type)), body_(std::move(body)) {}
  const TypeRef& type() const { return type_; }
  const Body& body() const { return body_; }

 private:
  TypeRef type_;
  Body body_;
};

class Value {
 public:
  Value() = default;  // no value

  static Value Bool(bool v);
  static Value Int(int64_t v, TypeRef type = IntType());
  static Value Uint(uint64_t v, TypeRef type = UintType());
  static Value Float(double v, TypeRef type = Float64Type());
  static Value String(std::string v, TypeRef type = StringType());
  // A list or array; null `items` is a nil list.
  static Value List(TypeRef type, std::shared_ptr<const ListValue> items);
  // A map; null `entries` is a nil map.
  static Value Map(TypeRef type, std::shared_ptr<const MapValue> entries);
  static Value Record(TypeRef type, std::shared_ptr<const RecordValue> record);
  // A pointer; null `target` is a nil pointer.
  static Value Pointer(TypeRef type, std::shared_ptr<const Value> target);
  static Value NilInterface(TypeRef type = AnyType());
  static Value Func(std::shared_ptr<const Function> fn);
  // The zero value of `type`; no value for a record type without a zero.
  static Value Zero(const TypeRef& type);

  Kind kind() const { return type_ ? type_->kind : Kind::kInvalid; }
  bool IsValid() const { return type_ != nullptr; }
  // Null for no value.
  const TypeRef& type() const { return type_; }

  bool bool_value() const { return std::get<bool>(data_); }
  int64_t int_value() const { return std::get<int64_t>(data_); }
  uint64_t uint_value() const { return std::get<uint64_t>(data_); }
  double float_value() const { return std::get<double>(data_); }
  const std::string& string_value() const { return std::get<std::string>(data_); }
  // Null for a nil list, map, pointer or function.
  const ListValue* list() const;
  std::shared_ptr<const ListValue> shared_list() const;
  const MapValue* map() const;
  const RecordValue* record() const;
  const Value* target() const;
  const Function* func() const;
  // The address behind a list, map, record, pointer or function (identity).
  const void* address() const;

  // True for nil pointers, lists, maps, functions and interface boxes.
  bool IsNil() const;
  // Length of a list, map or string; 0 for other kinds.
  size_t Len() const;

 private:
  using Data = std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string,
                            std::shared_ptr<const ListValue>, std::shared_ptr<const MapValue>,
                            std::shared_ptr<const RecordValue>, std::shared_ptr<const Value>,
                            std::shared_ptr<const Function>>;
  Value(TypeRef type, Data data) : type_(std::move(type)), data_(std::move(data)) {}

  TypeRef type_;
  Data data_;
};

struct Resolution {
  bool resolved = false;
  Value value;                 // the computed value; no value is allowed
  std::optional<Error> error;  // the resolver failed
};

struct FieldLookup {
  enum class Status {
    kFound,
    kNotFound,
    kUnexported,   // the field exists but templates may not read it
    kNilEmbedded,  // the field lies behind a nil embedded pointer
  };
  Status status = Status::kNotFound;
  Value value;
};

struct CallResult {
  Value value;
  std::optional<Error> error;
};

using FuncMap = std::map<std::string, std::shared_ptr<const Function>, std::less<>>;

// Building blocks for adapters and tests.
class VectorList : public ListValue {
 public:
  explicit VectorList(std::vector<Value> items) : items_(std::move(items)) {}
  size_t Size() const override { return items_.size(); }
  Value At(size_t i) const override { return items_[i]; }

 private:
  std::vector<Value> items_;
};

// Bytes as a list of uint8 (Go's []byte).
class BytesList : public ListValue {
 public:
  explicit BytesList(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t Size() const override { return bytes_.size(); }
  Value At(size_t i) const override;

 private:
  std::string bytes_;
};

class EntryMap : public MapValue {
 public:
  explicit EntryMap(std::vector<std::pair<Value, Value>> entries) : entries_(std::move(entries)) {}
  size_t Size() const override { return entries_.size(); }
  std::vector<std::pair<Value, Value>> Entries() const override { return entries_; }
  std::optional<Value> Find(const Value& key) const override;

 private:
  std::vector<std::pair<Value, Value>> entries_;
};

// A record whose fields are held in order; a name starting with a lower-case
// letter is unexported, as in Go.
class FieldRecord : public RecordValue {
 public:
  explicit FieldRecord(std::vector<std::pair<std::string, Value>> fields)
      : fields_(std::move(fields)) {}
  FieldLookup Field(std::string_view name) const override;
  std::vector<std::pair<std::string, Value>> Fields() const override { return fields_; }

 private:
  std::vector<std::pair<std::string, Value>> fields_;
};

Value MakeList(TypeRef elem, std::vector<Value> items);
Value MakeBytes(std::string bytes);
Value MakeMap(TypeRef key, TypeRef elem, std::vector<std::pair<Value, Value>> entries);
Value MakeRecord(const TypeRef& type, std::vector<std::pair<std::string, Value>> fields);
// A non-nil pointer to a copy of `target`.
Value MakePointer(Value target);
Value NilPointer(TypeRef elem);
Value MakeFunc(std::vector<TypeRef> params, bool variadic, TypeRef result, bool returns_error,
               Function::Body body);

// Keys of the same basic kind and value are equal (map lookup).
bool KeysEqual(const Value& a, const Value& b);

// Follows pointers and interface boxes; stops at a nil one (returned with
// true) or at a value of another kind.
std::pair<Value, bool> Indirect(const Value& v);
// A nil interface box gives no value; other values come back unchanged.
Value IndirectInterface(const Value& v);
// The truth of a value: no value is false; lists, maps and texts when not
// empty; numbers when not 0; pointers, functions and boxes when not nil;
// records always.
bool IsTrue(const Value& v);
// The printed form from the type's string form (or the pointed-to record's),
// if there is one. A nil pointer whose record has one prints "<nil>".
std::optional<std::string> StringForm(const Value& v);

}  // namespace tq::output::tmpl
