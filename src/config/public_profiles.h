// The configuration file as stored: named profiles, the current profile's name and the
// per-service command-tree versions. Read strictly, written with empty keys left out.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/stored_key.h"
#include "lib/errors/result.h"

namespace tq::config {

struct PublicS3Config {
  std::string multipart_chunksize;
  std::string multipart_threshold;
  int64_t max_concurrent_requests = 0;
  int64_t max_queue_size = 0;
  friend bool operator==(const PublicS3Config&, const PublicS3Config&) = default;
};

struct PublicConfig {
  std::string token;
  std::optional<AuthorizedKey> service_account_key;
  std::optional<AuthorizedKey> user_account_key;
  bool instance_service_account = false;
  std::string federation_id;
  std::string userpool_id;
  std::string subject_id;
  std::string username;
  std::string auth_method;
  std::string endpoint;
  std::string federation_endpoint;
  std::string tracing_endpoint;
  std::string storage_endpoint;
  std::string rozuz_id;
  std::string folder_id;
  std::string folder_name;
  std::string organization_id;
  std::string compute_default_zone;
  std::string output_format;  // key "format"
  std::string jq;
  std::string mqtt_endpoint;                   // key "mqtt"
  std::string impersonate_service_account_id;  // key "-"
  bool fed_auth_browser_skip = false;
  bool no_browser = false;
  std::string region;
  PublicS3Config s3;
  friend bool operator==(const PublicConfig&, const PublicConfig&) = default;
};

struct PublicServiceRouting {
  std::optional<std::string> version;  // the raw text when read from the stored file
  friend bool operator==(const PublicServiceRouting&, const PublicServiceRouting&) = default;
};

// A null entry (written "name: null" or "name:") is held as nullopt.
using PublicConfigMap = std::map<std::string, std::optional<PublicConfig>>;

struct PublicProfiles {
  std::string current;
  PublicConfigMap all;
  std::map<std::string, std::optional<PublicServiceRouting>> services;

  // Profile names in ascending byte order.
  std::vector<std::string> List() const;
  // Whether the name has an entry, null or not.
  bool Contains(const std::string& name) const { return all.count(name) != 0; }
  // The entry; null when missing or null.
  PublicConfig* Conf(const std::string& name);
  // Stores a new empty profile under the name (replacing any) and returns it.
  PublicConfig& Create(const std::string& name);
  void Delete(const std::string& name) { all.erase(name); }
  // `current`, or "default" when empty.
  std::string CurrentProfile() const { return current.empty() ? "default" : current; }

  friend bool operator==(const PublicProfiles&, const PublicProfiles&) = default;
};

// Decodes a stored file strictly: unknown keys, repeated keys and values of the wrong kind are
// YAMLTypeErrors with the records' own type names (pass them through LegacyYAMLError). Empty
// input gives an empty record.
lib::errors::Result<PublicProfiles> DecodePublicProfiles(std::string_view text);

// The YAML document of the record: keys in field order, profiles and services sorted by name,
// empty values left out ("profiles" is always written).
lib::errors::Result<std::string> EncodePublicProfiles(const PublicProfiles& profiles);

}  // namespace tq::config
