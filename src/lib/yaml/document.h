// A YAML document read into a plain tree that keeps what the strict decoders need and
// yaml-cpp's own node model drops: every key of a mapping (repeated ones included), line
// numbers, and whether a scalar was quoted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/result.h"
#include "lib/yaml/node.h"

namespace tq::lib::yaml {

struct DocNode {
  enum class Kind { kNull, kScalar, kSequence, kMapping };

  Kind kind = Kind::kNull;
  int line = 0;       // 1-based
  std::string tag;    // explicit tag ("!!str", "!custom"), empty when none
  std::string value;  // scalars
  bool plain = true;  // scalars: written without quotes or block indicators
  // Sequences: the items. Mappings: keys and values alternating, in document order.
  std::vector<DocNode> content;

  bool IsNull() const { return kind == Kind::kNull; }
  size_t MapSize() const { return content.size() / 2; }
  const DocNode& Key(size_t i) const { return content[2 * i]; }
  const DocNode& Value(size_t i) const { return content[2 * i + 1]; }
  // The short tag the YAML reader reports for this node: !!null, !!bool, !!int, !!float,
  // !!str, !!timestamp, !!map or !!seq.
  std::string ShortTag() const;

  friend bool operator==(const DocNode&, const DocNode&) = default;
};

// Parses the first document of `text`. An empty text gives a null node. A syntax error reads
// "yaml: line N: <reason>".
lib::errors::Result<DocNode> ParseYAML(std::string_view text);

// The node as read, for writing back unchanged: quoted scalars stay strings, plain ones keep
// their spelling.
Node DocToYaml(const DocNode& doc);

}  // namespace tq::lib::yaml
