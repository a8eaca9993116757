#include "cli/value.h"

#include "cli/go_duration.h"
#include "cli/go_strconv.h"

namespace tq::cli {
namespace {

Error FailureOf(const std::optional<std::string>& error) {
  return error ? Error::Failure(*error) : Error();
}

}  // namespace

std::string BoolValue::String() const { return FormatBool(*v_.get()); }

Error BoolValue::Set(std::string_view text) {
  Parsed<bool> p = ParseBool(text);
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
Error SignedValue<T>::Set(std::string_view text) {
  Parsed<int64_t> p = ParseInt(text, 0, static_cast<int>(sizeof(T) * 8));
  *v_.get() = static_cast<T>(p.value);
  return FailureOf(p.error);
}

template <typename T>
Error UnsignedValue<T>::Set(std::string_view text) {
  Parsed<uint64_t> p = ParseUint(text, 0, static_cast<int>(sizeof(T) * 8));
  *v_.get() = static_cast<T>(p.value);
  return FailureOf(p.error);
}

template <typename T>
std::string FloatValue<T>::String() const {
  return FormatFloat(static_cast<double>(*v_.get()), sizeof(T) == 4 ? 32 : 64);
}

template <typename T>
Error FloatValue<T>::Set(std::string_view text) {
  Parsed<double> p = ParseFloat(text, sizeof(T) == 4 ? 32 : 64);
  *v_.get() = static_cast<T>(p.value);
  return FailureOf(p.error);
}

Error CountValue::Set(std::string_view text) {
  if (text == "+1") {
    ++*v_.get();
    return Error();
  }
  Parsed<int64_t> p = ParseInt(text, 0, static_cast<int>(sizeof(int) * 8));
  *v_.get() = static_cast<int>(p.value);
  return FailureOf(p.error);
}

std::string DurationValue::String() const { return FormatDuration(*v_.get()); }

Error DurationValue::Set(std::string_view text) {
  Parsed<std::chrono::nanoseconds> p = ParseDuration(text);
  *v_.get() = p.value;
  return FailureOf(p.error);
}

template class SignedValue<int>;
template class SignedValue<int8_t>;
template class SignedValue<int16_t>;
template class SignedValue<int64_t>;
template class UnsignedValue<unsigned>;
template class UnsignedValue<uint8_t>;
template class UnsignedValue<uint16_t>;
template class UnsignedValue<uint64_t>;
template class FloatValue<float>;
template class FloatValue<double>;

}  // namespace tq::cli
