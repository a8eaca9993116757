// The older-style output of a command tree: every runner's result goes to the older output
// wrapper with the tree's own tables (a list of a registered kind prints as a table in the text
// format, anything else as YAML; yaml, json, json-rest and --jq as that style has them), and every
// node defaults to the text format.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/command.h"
#include "output/text_registry.h"

namespace tq::commands::kit {

// Wraps the runner of `cmd` and of every node below it; pure groups stay without one. `tables`
// must outlive the tree. Returns `cmd`.
framework::CommandPtr WithOlderOutput(framework::CommandPtr cmd,
                                      const output::TextEncoderRegistry* tables);

// Columns of a tree's tables over a listed message of the schema's pool, by field name. A field
// the message lacks stops the process (the tables are fixed).
output::CellPrinter FieldColumn(std::string header, std::string field);
// An enumeration value by its name (its number when the schema has none).
output::CellPrinter EnumColumn(std::string header, std::string field);
// A list of strings as "[a b]".
output::CellPrinter BracketedColumn(std::string header, std::string field);
// A computed cell.
output::CellPrinter Column(std::string header,
                           std::function<std::string(const google::protobuf::Message&)> get);
// A google.protobuf.Timestamp as "2024-03-05 07:08:09" in UTC; empty when not set.
std::string TimestampCell(const google::protobuf::Message& row, const std::string& field);

// The operation table of the older style: ID, CREATED AT, CREATED BY, MODIFIED AT, STATUS
// ("ERROR: <message>", "DONE" or "RUNNING"), DESCRIPTION.
std::vector<output::CellPrinter> OperationColumns();

// Registers a table for lists of the schema's message `type`; a refusal stops the process.
void MustRegisterTable(output::TextEncoderRegistry& registry, const std::string& type,
                       std::vector<output::CellPrinter> columns);

}  // namespace tq::commands::kit
