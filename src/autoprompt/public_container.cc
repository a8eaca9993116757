#include "autoprompt/public_container.h"

#include "lib/fs/path.h"

namespace tq::autoprompt {

std::string PublicContainer::ActiveProfileName() {
  std::lock_guard<std::mutex> lock(mu_);
  return switched_name_ ? *switched_name_ : deps_.ActiveProfileName();
}

std::optional<Scope> PublicContainer::ActiveScope() {
  std::lock_guard<std::mutex> lock(mu_);
  if (switched_scope_) return switched_scope_;
  const auto& active = deps_.ActiveProfile();
  if (!active) return std::nullopt;
  return Scope{active->rozuz_id, active->folder_id, active->organization_id};
}

std::string PublicContainer::TokenStorePath() {
  std::lock_guard<std::mutex> lock(mu_);
  if (switched_name_) {
    const std::string& path = deps_.ConfigPath();
    const std::string dir = path.empty() ? std::string(".") : lib::fs::Dir(path);
    return lib::fs::Join({dir, "credentials", *switched_name_});
  }
  return deps_.TokenStorePath();
}

std::optional<ConfigMapView> PublicContainer::ConfigMap() {
  const auto& spec = deps_.ConfigMap();
  if (!spec) return std::nullopt;
  ConfigMapView view;
  view.current = spec->current_profile;
  for (const auto& [name, p] : spec->profiles) view.profiles.push_back(name);
  std::lock_guard<std::mutex> lock(mu_);
  if (switched_name_) view.current = *switched_name_;
  return view;
}

lib::errors::Result<std::shared_ptr<sdk::Sdk>> PublicContainer::RebuildSDK() {
  std::optional<std::string> name;
  {
    std::lock_guard<std::mutex> lock(mu_);
    name = switched_name_;
  }
  if (name) return deps_.SDKForProfile(*name);
  return deps_.RebuildSDK();
}

void PublicContainer::SwitchProfile(const std::string& name, const Scope& scope) {
  std::lock_guard<std::mutex> lock(mu_);
  switched_name_ = name;
  switched_scope_ = scope;
}

}  // namespace tq::autoprompt
