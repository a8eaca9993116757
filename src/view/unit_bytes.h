// Byte sizes written with a unit ("100MB", powers of 1,024) that the API
// receives as a signed 64-bit number of bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/errors/result.h"

namespace tq::view {

// Reads a byte-size text: leading decimal digits, then an optional unit
// (B, K/KB/kilo/kilobyte(s), M..., G..., T..., P..., E/EB; any case; blanks
// around the unit allowed). "Kb".."Eb" are refused as bits. Errors:
// `strconv.UnmarshalText: parsing "1.5GB": invalid syntax` (also "value out of
// range" and the bit reason).
lib::errors::Result<uint64_t> ParseByteSize(std::string_view text);

// 0 -> "0B"; the largest unit that divides the count exactly ("3KB", "1MB");
// else "<n>B".
std::string CanonicalByteSize(uint64_t count);

// "1.5 MB" style: one decimal of the largest unit strictly below the count,
// "%d B" up to 1 KB.
std::string HumanByteSize(uint64_t count);

class UnitBytes {
 public:
  UnitBytes() = default;
  explicit UnitBytes(std::string text) : text_(std::move(text)) {}

  bool is_set() const { return text_.has_value(); }

  // "" unsets; other text is read by the grammar and held in canonical form.
  // Failure: "unmarshal byte size text: %w"; the value is unchanged.
  lib::errors::Error Set(std::string_view text);
  // The held text; "" when unset.
  std::string String() const { return text_.value_or(""); }
  // The human text; "" when unset or empty; the held text when it does not read.
  std::string Human() const;
  // 0 when unset or unreadable; counts from 2^63 on give INT64_MAX.
  int64_t ToProto() const;
  // Negative counts as 0; holds the canonical text.
  static UnitBytes FromProto(int64_t bytes);

  // The held text as a JSON string; null when unset.
  lib::errors::Result<std::string> MarshalJson() const;
  // A JSON string (checked by the grammar: "unmarshal byte size text: %w"),
  // a non-negative integer (held canonically) or null (unset). Other input:
  // "json: cannot unmarshal <what> into Go value of type clitypes.UnitBytes".
  lib::errors::Error UnmarshalJson(std::string_view json);

  static constexpr std::string_view kCliTypeName = "bytes";
  static constexpr std::string_view kExample = "100MB";

 private:
  std::optional<std::string> text_;
};

}  // namespace tq::view
