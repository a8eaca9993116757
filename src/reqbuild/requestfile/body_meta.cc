#include "reqbuild/requestfile/body_meta.h"

#include "reqbuild/requestfile/document.h"

namespace tq::reqbuild::requestfile {

lib::errors::Result<RequestBodyMeta> ParseRequestBodyMeta(std::string_view body) {
  const char* ws = " \t\n\r\v\f";
  size_t b = body.find_first_not_of(ws);
  if (b == std::string_view::npos) return RequestBodyMeta{};
  body = body.substr(b, body.find_last_not_of(ws) - b + 1);
  view::JsonValue doc;
  auto json = view::ParseJson(body);
  if (json.ok() && json.value().kind == view::JsonValue::Kind::kObject) {
    doc = std::move(json).value();
  } else {
    auto yaml = ParseYamlDocument(body);
    if (!yaml.ok())
      return lib::errors::Errorf("unmarshal request body meta as yaml: %w", yaml.error());
    doc = std::move(yaml).value();
    if (!doc.is_null() && doc.kind != view::JsonValue::Kind::kObject) {
      return lib::errors::Errorf(
          "unmarshal request body meta as yaml: %w",
          lib::errors::New(std::string("cannot unmarshal ") + std::string(view::KindWord(doc)) +
                           " into map[string]interface {}"));
    }
  }
  RequestBodyMeta meta;
  for (const auto& [key, value] : doc.members) {
    if (key == "update_mask") {
      meta.has_update_mask_key = true;
    } else {
      meta.top_level_keys.push_back(key);
    }
  }
  return meta;
}

}  // namespace tq::reqbuild::requestfile
