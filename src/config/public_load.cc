#include "config/public_load.h"

#include "config/profile_fields.h"
#include "config/regions.h"
#include "config/routing.h"
#include "config/yaml_errors.h"
#include "lib/errors/client_error.h"
#include "lib/errors/os_errors.h"
#include "lib/fs/real_file_system.h"

namespace tq::config {

using lib::errors::ClientWithMessagef;
using lib::errors::Errorf;

lib::errors::Result<PublicProfiles> LoadPublicAllProfiles(const std::string& path) {
  lib::fs::RealFileSystem fs;
  auto text = fs.ReadFile(path);
  if (!text.ok()) {
    if (lib::errors::Is(text.error(), lib::errors::ErrNotExist())) return PublicProfiles{};
    return Errorf("config file '%s' open failed: %w", path, text.error());
  }
  auto decoded = DecodePublicProfiles(*text);
  if (!decoded.ok()) {
    return Errorf("config file '%s' parse failed: %w", path,
                  LegacyYAMLError(decoded.error(), "public"));
  }
  return decoded;
}

lib::errors::Result<V2ConfigFileSpec> LoadPublicConfigFile(const std::string& path,
                                                           const ConvertOptions& options) {
  auto stored = LoadPublicAllProfiles(path);
  if (!stored.ok()) {
    return ClientWithMessagef(stored.error(), "failed to load config from path %s", path);
  }
  auto spec = ConvertPublicV1Config(&*stored, options);
  if (!spec.ok()) {
    return ClientWithMessagef(spec.error(), "failed to convert config to new version from path %s",
                              path);
  }
  EnsureDefaultPublicProfile(*spec, options);
  return spec;
}

lib::errors::Result<V2ConfigFileSpec> ConvertPublicV1Config(const PublicProfiles* stored,
                                                            const ConvertOptions& options) {
  if (stored == nullptr) return lib::errors::ClientErrorf("undefined config profiles");
  V2ConfigFileSpec spec;
  for (const auto& [name, config] : stored->all) {
    spec.profiles[name] = ConvertPublicProfile(config ? &*config : nullptr, options);
  }
  for (const auto& [name, routing] : stored->services) {
    if (!routing || !routing->version || routing->version->empty()) continue;
    auto version = CommandTreeVersionToInt(*routing->version);
    if (!version.ok()) {
      return ClientWithMessagef(version.error(), "invalid services.%s.version in legacy config",
                                name);
    }
    V2Service service;
    service.version_api = *version;
    spec.services[name] = std::move(service);
  }
  spec.current_profile = stored->current;
  return spec;
}

PublicConfig EmptyPublicConfig(const ConvertOptions& options) {
  PublicConfig config;
  if (options.legacy_public_cli) {
    config.output_format = "text";
    config.region = "default";
    if (const RegionParams* ru = FindRegion("ru")) config.mqtt_endpoint = ru->mqtt_endpoint;
  }
  return config;
}

V2Profile ConvertPublicProfile(const PublicConfig* stored, const ConvertOptions& options) {
  PublicConfig empty;
  if (stored == nullptr) {
    empty = EmptyPublicConfig(options);
    stored = &empty;
  }
  const PublicConfig& c = *stored;
  V2Profile p;
  for (const ProfileField* f : PublicProfileFields()) FieldFromPublic(*f, c, p);
  if (p.region.empty() || p.region == "default") {
    p.region = options.default_region;
    for (const auto& [name, row] : Regions()) {
      if (!c.endpoint.empty() && row.public_api_endpoint == c.endpoint) {
        p.region = name;
        break;
      }
    }
  }
  if (p.federation_endpoint.empty()) {
    if (const RegionParams* row = FindRegion(p.region)) {
      p.federation_endpoint = row->federation_endpoint;
    }
  }
  p.services = std::vector<std::string>{};
  p.override_zone = options.override_zone;
  if (options.legacy_public_cli) {
    if (p.output_format.empty()) p.output_format = "text";
    p.query.clear();
    p.jq = c.jq;
  }
  return p;
}

void EnsureDefaultPublicProfile(V2ConfigFileSpec& spec, const ConvertOptions& options) {
  if (!spec.profiles.count("default")) {
    PublicConfig empty = EmptyPublicConfig(options);
    spec.profiles["default"] = ConvertPublicProfile(&empty, options);
  }
  if (spec.current_profile.empty()) spec.current_profile = "default";
}

}  // namespace tq::config
