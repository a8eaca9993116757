// Reads JSON text into a YAML node tree for re-encoding: object members keep their order (a
// repeated key is kept twice, as a YAML node tree keeps it), strings become text scalars, and
// numbers, true, false and null become plain scalars with their JSON spelling.
#pragma once

#include <string_view>

#include "lib/errors/result.h"
#include "lib/yaml/node.h"

namespace tq::lib::yaml {

// Parses `json`. Text that is empty or only white space reads as null, as an empty YAML
// document does. Fails with a "yaml: line N: ..." error on text that is not JSON, and on
// nesting deeper than 10000 levels.
errors::Result<Node> ReadJSON(std::string_view json);

}  // namespace tq::lib::yaml
