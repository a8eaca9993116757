#include "cli/value.h"

#include <type_traits>

#include "lib/gofmt/duration.h"
#include "lib/gofmt/number.h"
#include "lib/gofmt/strconv.h"

namespace tq::cli {
namespace {

Error FailureOf(const std::optional<std::string>& error) {
  return error ? Error::Failure(*error) : Error();
}

}  // namespace

std::string BoolValue::String() const { return *v_.get() ? "true" : "false"; }

Error BoolValue::Set(std::string_view text) {
  lib::gofmt::Parsed<bool> p = lib::gofmt::ParseBool(text);
  *v_.get() = p.value;
  return FailureOf(p.error);
}

Error StringValue::Set(std::string_view text) {
  v_.get()->assign(text);
  return Error();
}

// Like the conversions they mirror, the integer values keep the parsed (or nearest) number even
// when they report a failure; the command then stops anyway.
template <typename T>
Error IntValue<T>::Set(std::string_view text) {
  constexpr int kBits = static_cast<int>(sizeof(T) * 8);
  if constexpr (std::is_signed_v<T>) {
    lib::gofmt::Parsed<int64_t> p = lib::gofmt::ParseInt(text, 0, kBits);
    *v_.get() = static_cast<T>(p.value);
    return FailureOf(p.error);
  } else {
    lib::gofmt::Parsed<uint64_t> p = lib::gofmt::ParseUint(text, 0, kBits);
    *v_.get() = static_cast<T>(p.value);
    return FailureOf(p.error);
  }
}

template <typename T>
std::string FloatValue<T>::String() const {
  return lib::gofmt::FormatFloat(static_cast<double>(*v_.get()), 'g', -1, sizeof(T) == 4 ? 32 : 64);
}

template <typename T>
Error FloatValue<T>::Set(std::string_view text) {
  lib::gofmt::Parsed<double> p = lib::gofmt::ParseFloat(text, sizeof(T) == 4 ? 32 : 64);
  *v_.get() = static_cast<T>(p.value);
  return FailureOf(p.error);
}

Error CountValue::Set(std::string_view text) {
  if (text == "+1") {
    ++*v_.get();
    return Error();
  }
  lib::gofmt::Parsed<int64_t> p = lib::gofmt::ParseInt(text, 0, 64);
  *v_.get() = p.value;
  return FailureOf(p.error);
}

std::string DurationValue::String() const { return lib::gofmt::DurationString(*v_.get()); }

Error DurationValue::Set(std::string_view text) {
  lib::gofmt::Parsed<std::chrono::nanoseconds> p = lib::gofmt::ParseDuration(text);
  *v_.get() = p.value;
  return FailureOf(p.error);
}

template class IntValue<int8_t>;
template class IntValue<int16_t>;
template class IntValue<int32_t>;
template class IntValue<int64_t>;
template class IntValue<uint8_t>;
template class IntValue<uint16_t>;
template class IntValue<uint32_t>;
template class IntValue<uint64_t>;
template class FloatValue<float>;
template class FloatValue<double>;

}  // namespace tq::cli
