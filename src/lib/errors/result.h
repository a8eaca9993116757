// Result<T>: a value or an error, for functions that return both in Go.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>
#include <variant>

#include "lib/errors/errors.h"
#include "lib/errors/panic.h"

namespace tq::lib::errors {

// Holds either a T or a present Error.
//   Result<Config> Load(...);  auto r = Load(...);  if (!r.ok()) return r.error();
// Making a Result from an empty Error, or reading the value of a failed
// Result, is a programmer's error (Panic).
template <typename T>
class [[nodiscard]] Result {
 public:
  template <typename U = T>
  requires(std::constructible_from<T, U&&> && !std::same_as<std::remove_cvref_t<U>, Error> &&
           !std::same_as<std::remove_cvref_t<U>, Result>) Result(U&& value)
      : state_(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT

  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {  // NOLINT
    if (!std::get<1>(state_)) Panic("errors::Result made from an empty error");
  }

  bool ok() const { return state_.index() == 0; }

  // The error; empty when ok().
  Error error() const { return ok() ? Error() : std::get<1>(state_); }

  T& value() & {
    Check();
    return std::get<0>(state_);
  }
  const T& value() const& {
    Check();
    return std::get<0>(state_);
  }
  // Moves the value out (a value, not a reference, so that `for (x : *F())`
  // does not refer into a destroyed temporary).
  T value() && {
    Check();
    return std::get<0>(std::move(state_));
  }
  T value_or(T fallback) const& { return ok() ? std::get<0>(state_) : std::move(fallback); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  void Check() const {
    if (!ok()) Panic("value of a failed errors::Result: " + std::get<1>(state_).Text());
  }

  std::variant<T, Error> state_;
};

}  // namespace tq::lib::errors
