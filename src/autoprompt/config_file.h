// The configuration file as the context picker reads and rewrites it: in the layout it is
// stored in (the public layout, or a layout that declares its `version`), changing nothing but
// the current profile.
#pragma once

#include <string>
#include <vector>

#include "autoprompt/container.h"
#include "config/public_profiles.h"
#include "config/sister_config.h"
#include "config/v2_spec.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::autoprompt {

enum class OnDiskKind { kV1 = 0, kV2 = 1, kPublic = 2 };

struct LoadedConfig {
  OnDiskKind kind = OnDiskKind::kPublic;
  config::PublicProfiles pub;
  config::VersionedConfigMap v1;
  config::V2ConfigFileSpec v2;

  std::string Current() const;
  // Names in byte order.
  std::vector<std::string> Profiles() const;
  // Whether the name has a non-empty entry; its scope.
  bool Has(const std::string& name) const;
  Scope ScopeOf(const std::string& name) const;
};

// A missing file is an empty public record. Errors: "stat %s: %w", "read %s: %w",
// "parse %s: %w" (public layout), "parse %s as v1: %w", "parse %s as v2: %w",
// "%s: unsupported version %d".
lib::errors::Result<LoadedConfig> LoadConfig(lib::fs::FileSystem& fs, const std::string& path);

// Makes `name` the file's current profile, in the file's own layout, with nothing else
// changed, under the configuration lock whatever the layout. Errors: "load config:
// %w", "profile %q not in config file", and the writers' own.
lib::errors::Error SaveCurrentProfile(lib::fs::FileSystem& fs, const std::string& path,
                                      const std::string& name);

}  // namespace tq::autoprompt
