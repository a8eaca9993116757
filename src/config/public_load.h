// Loading the stored configuration file and converting it into the in-memory spec.
#pragma once

#include <string>

#include "config/public_profiles.h"
#include "config/v2_spec.h"
#include "lib/errors/result.h"

namespace tq::config {

// What the conversion takes from the run and the build.
struct ConvertOptions {
  bool legacy_public_cli = false;  // the older command style
  std::string default_region = "ru";
  std::string override_zone;
};

// The stored record of the file. A missing file (or an empty one) gives an empty record.
// Failures: "config file '%s' open failed: %w", "config file '%s' parse failed: %w" (the
// reader's messages in user words of the flavour "public").
lib::errors::Result<PublicProfiles> LoadPublicAllProfiles(const std::string& path);

// The spec of the file at `path`, with a "default" profile and a current profile name.
// Failures are user-facing: "failed to load config from path %s" or
// "failed to convert config to new version from path %s" over the cause.
lib::errors::Result<V2ConfigFileSpec> LoadPublicConfigFile(const std::string& path,
                                                           const ConvertOptions& options);

// Converts a stored record; a bad services version fails with the user-facing
// "invalid services.%s.version in legacy config" over the reason.
lib::errors::Result<V2ConfigFileSpec> ConvertPublicV1Config(const PublicProfiles* stored,
                                                            const ConvertOptions& options);

// A profile of the spec made from a stored profile (null: EmptyPublicConfig).
V2Profile ConvertPublicProfile(const PublicConfig* stored, const ConvertOptions& options);

// The stored profile a new profile starts from: empty, or in the older style one with format
// "text", region "default" and the default MQTT broker.
PublicConfig EmptyPublicConfig(const ConvertOptions& options);

// Adds a "default" profile when missing and names it current when no profile is.
void EnsureDefaultPublicProfile(V2ConfigFileSpec& spec, const ConvertOptions& options);

}  // namespace tq::config
