// Structured log fields (key, kind, value) as errors carry them, and their
// compact JSON form.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "lib/errors/errors.h"
#include "lib/gofmt/time_format.h"

namespace tq::lib::errors {

struct Field {
  using Value = std::variant<std::string, int64_t, uint64_t, double, bool, std::chrono::nanoseconds,
                             gofmt::WallTime, Error>;
  std::string key;
  Value value;

  static Field String(std::string key, std::string value) {
    return {std::move(key), std::move(value)};
  }
  static Field Int(std::string key, int64_t value) { return {std::move(key), value}; }
  static Field Uint(std::string key, uint64_t value) { return {std::move(key), value}; }
  static Field Float(std::string key, double value) { return {std::move(key), value}; }
  static Field Bool(std::string key, bool value) { return {std::move(key), value}; }
  static Field Duration(std::string key, std::chrono::nanoseconds value) {
    return {std::move(key), value};
  }
  static Field Time(std::string key, gofmt::WallTime value) { return {std::move(key), value}; }
  // An error as a field (its text); a field of no error is left out when written.
  static Field NamedError(std::string key, Error value) {
    return {std::move(key), std::move(value)};
  }
};

// Writes `fields` as one JSON object with a blank after each colon and comma:
// {"expect": "[]T", "row num": 3}. Strings are escaped as the log line encoder
// does (\" \\ \n \r \t, other control bytes as \u00XX, invalid UTF-8 as
// \ufffd); numbers in Go's shortest spelling ('f' form for floats, NaN and
// infinities as "NaN", "+Inf", "-Inf" strings); durations as floating
// seconds; times as floating seconds since the Unix epoch; errors as their
// text. Writes nothing when no field is written.
void AppendFieldsJson(std::string* out, std::span<const Field> fields);

// Appends `s` as a JSON string with the escaping above.
void AppendJsonString(std::string* out, std::string_view s);

}  // namespace tq::lib::errors
