#include "commands/kit/labels.h"

#include "framework/clierrors.h"

namespace tq::commands::kit {

lib::errors::Error ValidateLabels(const Labels& labels, const std::vector<std::string>& keys,
                                  bool remove) {
  if (remove ? keys.empty() : labels.empty()) return framework::Newf("--labels flag is required");
  return {};
}

Labels ApplyLabels(const Labels& current, const Labels& add, const std::vector<std::string>& keys,
                   bool remove) {
  if (remove) {
    Labels out = current;
    for (const std::string& key : keys) out.erase(key);
    return out;
  }
  if (current.empty()) return add;
  Labels out = current;
  for (const auto& [key, value] : add) out[key] = value;
  return out;
}

}  // namespace tq::commands::kit
