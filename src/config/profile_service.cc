#include "config/profile_service.h"

#include "lib/errors/client_error.h"

namespace tq::config {

using lib::errors::ClientErrorf;

std::vector<std::string> ProfileService::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, profile] : spec_->profiles) names.push_back(name);
  return names;
}

lib::errors::Result<V2Profile*> ProfileService::CreateAndActivate(const std::string& name) {
  if (spec_->profiles.count(name)) return ClientErrorf("profile '%s' already exists", name);
  V2Profile* created = &spec_->profiles[name];
  spec_->current_profile = name;
  return created;
}

lib::errors::Error ProfileService::DeleteInactive(const std::string& name) {
  if (!spec_->profiles.count(name)) return ClientErrorf("unknown profile '%s'", name);
  if (spec_->current_profile == name) {
    return ClientErrorf("can not delete active profile '%s'", name);
  }
  spec_->profiles.erase(name);
  return {};
}

lib::errors::Error ProfileService::ActivateExisting(const std::string& name) {
  if (!spec_->profiles.count(name)) return ClientErrorf("unknown profile '%s'", name);
  spec_->current_profile = name;
  return {};
}

}  // namespace tq::config
