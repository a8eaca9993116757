// The composer's view of the run's public dependency container. A profile switch is kept here
// in memory; the container itself is rebuilt by the run before the command executes.
#pragma once

#include <mutex>
#include <optional>

#include "autoprompt/container.h"
#include "deps/public_dependencies.h"

namespace tq::autoprompt {

class PublicContainer final : public Container {
 public:
  explicit PublicContainer(deps::PublicDependencies& deps) : deps_(deps) {}

  lib::fs::FileSystem* Fs() override { return &deps_.Filesystem(); }
  std::string ConfigPath() override { return deps_.ConfigPath(); }
  framework::Context Context() override { return deps_.Context(); }
  std::string ActiveProfileName() override;
  std::optional<Scope> ActiveScope() override;
  std::string TokenStorePath() override;
  std::optional<ConfigMapView> ConfigMap() override;
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() override { return deps_.SDK(); }
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> RebuildSDK() override;
  void SwitchProfile(const std::string& name, const Scope& scope) override;

 private:
  deps::PublicDependencies& deps_;
  std::mutex mu_;
  std::optional<std::string> switched_name_;
  std::optional<Scope> switched_scope_;
};

}  // namespace tq::autoprompt
