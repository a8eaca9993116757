#include "lib/yaml/marshaler.h"

#include "lib/errors/errors.h"
#include "lib/yaml/emitter.h"
#include "lib/yaml/json_reader.h"
#include "lib/yaml/node.h"

namespace tq::lib::yaml {

MarshalOption Indent(int n) {
  return {[](MarshalOptions* o, int v) { o->intend = v; }, n};
}

Marshaler NewMarshaler(std::initializer_list<MarshalOption> options) {
  MarshalOptions o;
  for (const MarshalOption& option : options) option.apply(&o, option.value);
  return Marshaler(EffectiveIndent(o.intend));
}

// JSON read into a node tree is already in the shape the writer wants: collections are block
// style, JSON strings are text scalars (plain unless that would change them, literal blocks
// when they hold a line feed) and the other scalars keep their JSON spelling.
errors::Result<std::string> Marshaler::JSONToYAML(std::string_view json) const {
  errors::Result<Node> root = ReadJSON(json);
  if (!root.ok()) return root.error();
  errors::Result<std::string> yaml = Emit(*root, indent_);
  if (!yaml.ok()) return errors::Errorf("marshal formated: %w", yaml.error());
  return yaml;
}

errors::Result<std::string> JSONToYAML(std::string_view json) {
  return NewMarshaler().JSONToYAML(json);
}

}  // namespace tq::lib::yaml
