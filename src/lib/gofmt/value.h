// What the printf engine reads of a dynamically typed value: Go's
// reflect.Value reduced to what fmt looks at. Layers above lib that hold
// lists, maps, records and pointers of their own (the template engine's
// values) implement it in a small adapter and format through Sprintf.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tq::lib::gofmt {

// A non-owning reference to a callable, for visitors that run during the call
// they are passed to.
template <typename Signature>
class FunctionRef;

template <typename R, typename... A>
class FunctionRef<R(A...)> {
 public:
  template <typename F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
  FunctionRef(F&& f)  // NOLINT: implicit by design
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* obj, A... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(obj))(std::forward<A>(a)...);
        }) {}
  R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

 private:
  void* obj_;
  R (*call_)(void*, A...);
};

class Value {
 public:
  enum class Kind : uint8_t {
    kInvalid,       // no value
    kNilInterface,  // the zero value of an interface type
    kBool,
    kInt,
    kUint,
    kFloat,
    kString,
    kList,  // slices and arrays
    kMap,
    kRecord,
    kPointer,
    kFunc,
  };

  virtual ~Value() = default;

  virtual Kind kind() const = 0;
  // The type's spelling for %T and the texts of bad verbs: "[]string",
  // "map[string]int", "*iam.Subject". Not asked of kInvalid.
  virtual std::string_view type_name() const = 0;

  virtual bool bool_value() const { return false; }
  virtual int64_t int_value() const { return 0; }
  virtual uint64_t uint_value() const { return 0; }
  virtual double float_value() const { return 0; }
  virtual int float_bits() const { return 64; }  // 32 or 64
  virtual std::string_view string_value() const { return {}; }

  // The text of the type's String or Error method, when it has one.
  virtual std::optional<std::string> StringForm() const { return std::nullopt; }
  // Nil lists, maps, pointers and functions.
  virtual bool IsNil() const { return false; }
  // Lists: a fixed-length array (never nil), and a list of uint8 (Go's
  // []byte, which %s, %q, %x and %X print as text).
  virtual bool IsArray() const { return false; }
  virtual bool IsBytes() const { return false; }
  // Lists, maps, pointers and functions: the identity %p prints.
  virtual const void* address() const { return nullptr; }

  // Lists: the elements in order. Maps: the entries in the order Go's fmt
  // sorts keys. Records: the fields in declaration order. Pointers: the
  // target, unless the pointer is nil.
  virtual void VisitElements(FunctionRef<void(const Value&)> visit) const {}
  virtual void VisitEntries(FunctionRef<void(const Value& key, const Value& value)> visit) const {}
  virtual void VisitFields(FunctionRef<void(std::string_view name, const Value& value)> visit) const {
  }
  virtual void VisitTarget(FunctionRef<void(const Value&)> visit) const {}
};

}  // namespace tq::lib::gofmt
