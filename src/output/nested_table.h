// The "table" format: the result's JSON read back as generic values and drawn
// as nested frames, objects as key/value rows, nested values as inner frames.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "lib/errors/result.h"
#include "output/result.h"

namespace tq::output {

struct TableRow {
  std::optional<std::string> key;
  std::string value;
};

struct NestedTable {
  std::string name;
  std::vector<TableRow> rows;
  std::vector<std::unique_ptr<NestedTable>> tables;
  int key_width = 0;

  std::string Render();
};

// Raw messages go through the protobuf JSON mapping (schema names), view-backed
// ones through their record's own JSON, other values through the fall-back
// writer. Fails with "protojson marshal: %w", "json marshal: %w" or
// "json unmarshal: %w".
lib::errors::Result<std::unique_ptr<NestedTable>> ConvertTable(const std::string& name,
                                                               const Result& value);
// The conversion of a generic value.
std::unique_ptr<NestedTable> ConvertGeneric(const std::string& name, const nlohmann::json& value);

}  // namespace tq::output
