// One record of comma-separated values, read and written with the quoting rules and error texts
// of Go's encoding/csv ("parse error on line 1, column 3: bare \" in non-quoted-field").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq::lib::csv {

struct Record {
  std::vector<std::string> fields;
  // "EOF" when the text holds no record (empty or only line breaks).
  std::optional<std::string> error;
};

// Reads the first record of `text`. With `lazy_quotes` a quote may appear in an unquoted field
// and a stray quote in a quoted field is kept as a character.
Record ReadRecord(std::string_view text, bool lazy_quotes = false);
// Writes one record without the final line break; fields holding a comma, a quote or a line
// break, or beginning with white space, are quoted with inner quotes doubled.
std::string WriteRecord(const std::vector<std::string>& fields);

}  // namespace tq::lib::csv
