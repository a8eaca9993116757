// Go's fmt.Sprintf, Sprint and Sprintln: the program's one printf engine. It
// formats strings, string lists, integers, floats, booleans, durations, errors
// and other values with a text form, and dynamically typed values (lists, maps,
// records, pointers) through the Value interface. Verbs, flags, widths,
// precisions, argument indexes ("%[1]s") and the error texts of bad formats
// ("%!d(string=x)", "%!s(MISSING)", "%!(EXTRA int=1)") behave as in Go.
//
//   Sprintf("%s has %d items (%.1f%%)", "list", 3, 42.0) == "list has 3 items (42.0%)"
//   Sprintf("%q", "a\"b") == "\"a\\\"b\"";  Sprintf("%#q", std::vector<std::string>{"x"}) ==
//   "[`x`]" Sprintf("%v", std::chrono::seconds(60)) == "1m0s"
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lib/gofmt/value.h"

namespace tq::lib::gofmt {

// A value with its own text, as a Go Stringer or error: %v, %s and %q use the
// text, %T the type name.
struct Stringer {
  std::string_view text;
  std::string_view type_name = "fmt.Stringer";
};

// One argument of Sprintf. It refers to the caller's data (strings, lists) and
// must not outlive the call it is made for.
class Arg {
 public:
  enum class Kind {
    kNil,
    kBool,
    kInt,
    kUint,
    kFloat,
    kString,
    kStringList,
    kDuration,
    kStringer,
    kError,
    kValue
  };

  Arg(std::nullptr_t) : kind_(Kind::kNil), type_name_("<nil>") {}  // NOLINT: implicit by design
  Arg(bool v) : kind_(Kind::kBool), type_name_("bool"), u_(v ? 1 : 0) {}  // NOLINT
  // `char` is taken as a rune (Go has no char), so %c and %q work on it.
  Arg(char v)
      : kind_(Kind::kInt), type_name_("int32"), i_(static_cast<unsigned char>(v)) {}  // NOLINT
  Arg(char32_t v) : kind_(Kind::kInt), type_name_("int32"), i_(v) {}                  // NOLINT
  template <std::signed_integral T>
  requires(!std::same_as<T, char>) Arg(T v)
      : kind_(Kind::kInt), type_name_("int"), i_(v) {}  // NOLINT
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char32_t>) Arg(T v)
      : kind_(Kind::kUint), type_name_(sizeof(T) == 1 ? "uint8" : "uint"), u_(v) {}  // NOLINT
  Arg(double v) : kind_(Kind::kFloat), type_name_("float64"), f_(v), bits_(64) {}    // NOLINT
  Arg(float v) : kind_(Kind::kFloat), type_name_("float32"), f_(v), bits_(32) {}     // NOLINT
  // A null pointer is taken as nil.
  Arg(const char* v)  // NOLINT
      : kind_(v != nullptr ? Kind::kString : Kind::kNil),
        type_name_(v != nullptr ? "string" : "<nil>"),
        s_(v != nullptr ? std::string_view(v) : std::string_view()) {}
  Arg(std::string_view v) : kind_(Kind::kString), type_name_("string"), s_(v) {}    // NOLINT
  Arg(const std::string& v) : kind_(Kind::kString), type_name_("string"), s_(v) {}  // NOLINT
  Arg(const std::vector<std::string>& v)                                            // NOLINT
      : kind_(Kind::kStringList), type_name_("[]string"), list_(&v) {}
  template <typename Rep, typename Period>
  Arg(std::chrono::duration<Rep, Period> d)  // NOLINT
      : kind_(Kind::kDuration),
        type_name_("time.Duration"),
        i_(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()) {}
  Arg(Stringer v) : kind_(Kind::kStringer), type_name_(v.type_name), s_(v.text) {}  // NOLINT

  // An error value (what errors::Errorf passes for an error argument).
  static Arg Error(std::string_view text) {
    Arg a(Stringer{text, "*errors.errorString"});
    a.kind_ = Kind::kError;
    return a;
  }
  // A dynamically typed value; `v` must outlive the call. An invalid value or
  // a nil interface is taken as nil.
  static Arg Dynamic(const Value& v) {
    Arg a(nullptr);
    const Value::Kind k = v.kind();
    if (k != Value::Kind::kInvalid && k != Value::Kind::kNilInterface) {
      a.type_name_ = v.type_name();
    }
    a.kind_ = Kind::kValue;
    a.value_ = &v;
    return a;
  }

  Kind kind() const { return kind_; }
  std::string_view type_name() const { return type_name_; }
  bool bool_value() const { return u_ != 0; }
  int64_t int_value() const { return i_; }
  uint64_t uint_value() const { return u_; }
  double float_value() const { return f_; }
  int float_bits() const { return bits_; }
  std::string_view text() const { return s_; }
  const std::vector<std::string>& list() const { return *list_; }
  const Value& value() const { return *value_; }
  // Nil, an invalid dynamic value or a nil interface: printed as "<nil>".
  bool IsNil() const {
    return kind_ == Kind::kNil ||
           (kind_ == Kind::kValue && (value_->kind() == Value::Kind::kInvalid ||
                                      value_->kind() == Value::Kind::kNilInterface));
  }

 private:
  Kind kind_;
  std::string_view type_name_;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double f_ = 0;
  int bits_ = 64;
  std::string_view s_;
  const std::vector<std::string>* list_ = nullptr;
  const Value* value_ = nullptr;
};

// Formats `args` by `format`. When `wrapped` is given, %w is accepted for
// error arguments (as %v) and the indexes of those arguments are appended to
// it in format order; without it %w is a bad verb, as in Go's Sprintf.
std::string Format(std::string_view format, std::span<const Arg> args,
                   std::vector<size_t>* wrapped = nullptr);

// fmt.Sprint: the default forms, with a space between two neighbours when
// neither is a string.
std::string Sprint(std::span<const Arg> args);

// fmt.Sprintln: the default forms separated by spaces, with a final newline.
std::string Sprintln(std::span<const Arg> args);

template <typename... Args>
std::string Sprintf(std::string_view format, const Args&... args) {
  const Arg list[] = {Arg(args)..., Arg(nullptr)};  // the extra element keeps the array non-empty
  return Format(format, std::span<const Arg>(list, sizeof...(Args)));
}

}  // namespace tq::lib::gofmt
