#include "output/yaml_encoder.h"

namespace tq::output {

lib::errors::Result<std::string> YAMLEncoder::Encode(const Result& value) {
  if (!json_) json_ = NewYAMLSourceJSONEncoder();
  auto json = json_->Encode(value);
  if (!json.ok()) return json.error();
  auto yaml = transformer_.JSONToYAML(*json);
  if (!yaml.ok()) return lib::errors::Errorf("json to yaml: %w", yaml.error());
  return std::move(yaml).value();
}

YAMLEncoder NewYAMLEncoder() {
  return YAMLEncoder(lib::yaml::NewMarshaler({lib::yaml::Indent(2)}));
}

}  // namespace tq::output
