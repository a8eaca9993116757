// Creating, activating, deleting and listing the profiles of an in-memory spec.
#pragma once

#include <string>
#include <vector>

#include "config/v2_spec.h"
#include "lib/errors/result.h"

namespace tq::config {

class ProfileService {
 public:
  // The service changes `spec` in place; the caller keeps it alive.
  explicit ProfileService(V2ConfigFileSpec* spec) : spec_(spec) {}

  // Profile names in ascending byte order.
  std::vector<std::string> Names() const;
  // "profile '%s' already exists" when taken; else adds an empty profile and makes it current.
  lib::errors::Result<V2Profile*> CreateAndActivate(const std::string& name);
  // "unknown profile '%s'", or "can not delete active profile '%s'" for the current one.
  lib::errors::Error DeleteInactive(const std::string& name);
  // "unknown profile '%s'" when missing; else makes it current.
  lib::errors::Error ActivateExisting(const std::string& name);

 private:
  V2ConfigFileSpec* spec_;
};

}  // namespace tq::config
