// The YAML form of a result: its JSON form (plain floats, bare 64-bit
// integers) re-written as YAML.
#pragma once

#include <optional>
#include <string>

#include "lib/errors/result.h"
#include "lib/yaml/marshaler.h"
#include "output/json_encoder.h"

namespace tq::output {

class YAMLEncoder {
 public:
  explicit YAMLEncoder(lib::yaml::Marshaler transformer) : transformer_(transformer) {}
  // Fails with the JSON step's error unchanged, or "json to yaml: %w".
  lib::errors::Result<std::string> Encode(const Result& value);

 private:
  std::optional<JSONEncoder> json_;
  lib::yaml::Marshaler transformer_;
};

// The encoder of the "yaml" format: indentation 2.
YAMLEncoder NewYAMLEncoder();

}  // namespace tq::output
