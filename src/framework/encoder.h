// Encoding of results for standard output. The output encoders (text, YAML, JSON, table,
// summary) implement Encoder; PlainEncoder is the small stand-in used until they exist and by
// tests: it writes strings as they are, YAML nodes as YAML, lists item by item, and operation
// metadata as a few "key: value" lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/value.h"
#include "lib/errors/result.h"

namespace tq::framework {

// A summary column: a name and a field template.
struct Column {
  std::string name;
  std::string field_template;
};

class Encoder {
 public:
  virtual ~Encoder() = default;
  // The bytes of `value` in `format`; an empty value gives no bytes.
  virtual lib::errors::Result<std::string> Encode(const Value& value, std::string_view format,
                                                  const std::vector<Column>& columns) = 0;
};

class PlainEncoder final : public Encoder {
 public:
  lib::errors::Result<std::string> Encode(const Value& value, std::string_view format,
                                          const std::vector<Column>& columns) override;
};

}  // namespace tq::framework
