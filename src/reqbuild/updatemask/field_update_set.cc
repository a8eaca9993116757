#include "reqbuild/updatemask/field_update_set.h"

#include <utility>

#include "view/json_doc.h"

namespace tq::reqbuild::updatemask {

void FieldUpdateSet::RecordKeys(std::string_view prefix, const std::vector<std::string>& keys) {
  if (keys.empty()) {
    if (!prefix.empty()) paths_.emplace_back(prefix);
    return;
  }
  for (const std::string& k : keys) {
    paths_.push_back(prefix.empty() ? k : std::string(prefix) + "." + k);
  }
}

void FieldUpdateSet::RecordJson(std::string_view text, std::string_view prefix) {
  auto doc = view::ParseJson(text);
  if (!doc.ok() || doc.value().kind != view::JsonValue::Kind::kObject) return;
  std::vector<std::string> keys;
  for (const auto& [k, v] : doc.value().members) keys.push_back(k);
  RecordKeys(prefix, keys);
}

std::vector<std::string> FieldUpdateSet::Take() { return std::exchange(paths_, {}); }

flags::UpdateRecordFn FieldUpdateSet::Recorder() {
  return [this](std::string_view flag_name, const std::vector<std::string>& keys) {
    RecordKeys(flag_name, keys);
  };
}

}  // namespace tq::reqbuild::updatemask
