// Writes a node tree as one YAML document, byte for byte in the layout of the platform's YAML
// writer: block style, empty collections as {} and [], scalars plain unless that would change
// them, literal blocks for multi-line text, no line folding, non-ASCII written as is.
#pragma once

#include <string>

#include "lib/errors/result.h"
#include "lib/yaml/node.h"

namespace tq::lib::yaml {

// The indentation that the writer uses for a requested one: 0 means 4, a width outside 2..9
// falls back to 2. A negative width is a programming error and stops the process.
int EffectiveIndent(int indent);

// Writes `node` as one document without a start marker, ending with a line feed. Fails with a
// "yaml: ..." error when a scalar is not valid UTF-8 or a mapping key is not a scalar.
errors::Result<std::string> Emit(const Node& node, int indent);

}  // namespace tq::lib::yaml
