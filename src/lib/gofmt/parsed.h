// The result of reading a value from text, as Go's conversions return it: the value and, on
// failure, the error text. A number out of range still carries the nearest representable value.
#pragma once

#include <optional>
#include <string>

namespace tq::lib::gofmt {

template <typename T>
struct Parsed {
  T value{};
  std::optional<std::string> error;
  bool ok() const { return !error.has_value(); }
};

}  // namespace tq::lib::gofmt
