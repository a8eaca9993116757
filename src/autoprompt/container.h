// The run's dependency container as the composer uses it: configuration file, active profile
// and its scope, the SDK, and the in-memory side of a profile switch.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/context.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::sdk {
class Sdk;
}

namespace tq::autoprompt {

struct Scope {
  std::string rozuz_id;
  std::string folder_id;
  std::string organization_id;
};

// The configuration's profiles as the run loaded them.
struct ConfigMapView {
  std::string current;
  std::vector<std::string> profiles;  // byte order
};

class Container {
 public:
  virtual ~Container() = default;
  virtual lib::fs::FileSystem* Fs() = 0;
  virtual std::string ConfigPath() = 0;
  virtual framework::Context Context() = 0;
  // "" when the run has none.
  virtual std::string ActiveProfileName() = 0;
  // nullopt without an active profile.
  virtual std::optional<Scope> ActiveScope() = 0;
  virtual std::string TokenStorePath() = 0;
  virtual std::optional<ConfigMapView> ConfigMap() = 0;
  virtual lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() = 0;
  // The SDK of the profile now active (after a switch).
  virtual lib::errors::Result<std::shared_ptr<sdk::Sdk>> RebuildSDK() = 0;
  // Makes `name`, with the profile's own scope, the active profile of the run in memory.
  virtual void SwitchProfile(const std::string& name, const Scope& scope) = 0;
};

}  // namespace tq::autoprompt
