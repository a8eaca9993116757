// Typed key/value fields of log entries.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

#include "lib/errors/errors.h"
#include "lib/errors/field.h"
#include "lib/gofmt/time_format.h"

namespace tq::lib::log {

// A value that is already one compact JSON text (an object, array or scalar);
// written as it stands.
struct RawJson {
  std::string text;
};

struct Field {
  // std::monostate is a field that encoders skip.
  using Value = std::variant<std::monostate, std::string, int64_t, uint64_t, double, bool,
                             std::chrono::nanoseconds, gofmt::WallTime, errors::Error, RawJson>;
  std::string key;
  Value value;

  Field() = default;
  Field(std::string k, Value v) : key(std::move(k)), value(std::move(v)) {}
  // The fields that structured errors carry.
  Field(const errors::Field& f);  // NOLINT: implicit so error fields pass as log fields

  bool IsSkip() const { return std::holds_alternative<std::monostate>(value); }
};

inline Field String(std::string key, std::string value) {
  return {std::move(key), std::move(value)};
}
inline Field Int(std::string key, int64_t value) { return {std::move(key), value}; }
inline Field Uint(std::string key, uint64_t value) { return {std::move(key), value}; }
inline Field Float(std::string key, double value) { return {std::move(key), value}; }
inline Field Bool(std::string key, bool value) { return {std::move(key), value}; }
// Written by the encoder's duration form; whole nanoseconds when it has none.
inline Field Duration(std::string key, std::chrono::nanoseconds value) {
  return {std::move(key), value};
}
// Written by the encoder's time form.
inline Field Time(std::string key, gofmt::WallTime value) { return {std::move(key), value}; }
inline Field Json(std::string key, std::string json) {
  return {std::move(key), RawJson{std::move(json)}};
}
// An error under `key`: its text, plus "<key>Causes" for an error that
// offers a list of errors. No error gives a skipped field.
Field NamedError(std::string key, errors::Error err);
// NamedError("error", err).
Field ErrorField(errors::Error err);
// A field that encoders leave out.
inline Field Skip() { return {}; }

}  // namespace tq::lib::log
