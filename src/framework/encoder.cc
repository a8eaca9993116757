#include "framework/encoder.h"

#include "lib/yaml/emitter.h"
#include "lib/yaml/node.h"

namespace tq::framework {

using lib::errors::Result;

Result<std::string> PlainEncoder::Encode(const Value& value, std::string_view format,
                                         const std::vector<Column>& columns) {
  if (!value.has_value()) return std::string();
  std::string out;
  if (const auto* s = std::any_cast<std::string>(&value)) {
    out = *s;
  } else if (const auto* node = std::any_cast<lib::yaml::Node>(&value)) {
    auto text = lib::yaml::Emit(*node, 2);
    if (!text.ok()) return text.error();
    out = *text;
  } else if (const auto* list = std::any_cast<std::vector<Value>>(&value)) {
    for (const Value& item : *list) {
      auto text = Encode(item, format, columns);
      if (!text.ok()) return text.error();
      out += *text;
    }
  } else if (const auto* md = std::any_cast<std::shared_ptr<const OperationMetadata>>(&value)) {
    if (*md == nullptr) return std::string();
    out = "id: " + (*md)->id + "\n";
    if (!(*md)->description.empty()) out += "description: " + (*md)->description + "\n";
    if (!(*md)->created_at.empty()) out += "created_at: " + (*md)->created_at + "\n";
    if (!(*md)->created_by.empty()) out += "created_by: " + (*md)->created_by + "\n";
  } else {
    return lib::errors::New(std::string("no encoder for ") + value.type().name());
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

}  // namespace tq::framework
