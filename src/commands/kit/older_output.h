// The older-style output of a command tree: every runner's result goes to the older output
// wrapper with the tree's own tables (a list of a registered kind prints as a table in the text
// format, anything else as YAML; yaml, json, json-rest and --jq as that style has them), and every
// node defaults to the text format.
#pragma once

#include <memory>

#include "framework/command.h"
#include "output/text_registry.h"

namespace tq::commands::kit {

// Wraps the runner of `cmd` and of every node below it; pure groups stay without one. `tables`
// must outlive the tree. Returns `cmd`.
framework::CommandPtr WithOlderOutput(framework::CommandPtr cmd,
                                      const output::TextEncoderRegistry* tables);

}  // namespace tq::commands::kit
