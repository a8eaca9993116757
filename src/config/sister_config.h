// The configuration model of the sister tool (the older, version-1 layout of the file): named
// profiles pointing to named users and named environments, an environment being a private-API
// endpoint tree completed from the catalog of well-known environments.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "config/boundaries.h"
#include "config/stored_key.h"
#include "config/v2_spec.h"
#include "endpointtree/tree.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"
#include "lib/yaml/document.h"

namespace tq::config {

struct PrivateServiceRouting {
  std::optional<int64_t> syntax;
  std::optional<int64_t> version;
  friend bool operator==(const PrivateServiceRouting&, const PrivateServiceRouting&) = default;
};

struct PrivateProfile {
  ResourceBoundaries resource_boundaries;  // empty: none
  std::string user;
  std::string impersonate_service_account_id;
  std::string environment;
  std::string auth_method;
  std::string rozuz_id;
  std::string folder_id;
  std::string output_format;
  std::map<std::string, lib::yaml::DocNode> extensions;
};

struct PrivateUser {
  std::string oauth_token;
  std::optional<AuthorizedKey> service_account_key;
  std::optional<AuthorizedKey> user_account_key;
  std::string iam_token;
  std::string federation_id;
  std::string userpool_id;
  std::string subject_id;
  std::string username;
  bool fed_auth_browser_skip = false;
  friend bool operator==(const PrivateUser&, const PrivateUser&) = default;
};

struct PrivateEnvironment {
  std::string based_on;
  std::string federation_endpoint;
  endpointtree::Endpoints endpoints;     // stored inline in the environment's mapping
  endpointtree::Endpoints endpoints_v2;  // read and written back, used by nothing
};

struct PrivateContext {
  std::shared_ptr<PrivateProfile> profile;
  std::shared_ptr<PrivateUser> user;
  std::shared_ptr<PrivateEnvironment> environment;
};

// The flat view of one profile.
struct PrivateConfig {
  std::string rozuz_id;
  std::string folder_id;
  std::string output_format;
  bool print_metadata = false;
  std::shared_ptr<endpointtree::Endpoints> endpoints;  // the environment's tree, not a copy

  // Fails with "unknown output format '%s'" unless the format is text, yaml, json, json-rest,
  // jsonpath or holds "jsonpath=" followed by an expression.
  lib::errors::Error Validate() const;
};

// Field by field (rozuz id, folder id, format, print-metadata, endpoints): with `only_empty`
// an empty field of `target` takes `other`'s; without it a non-empty field of `other` replaces
// `target`'s. Nothing happens when either is missing.
void UpdatePrivateConfig(PrivateConfig* target, const PrivateConfig* other, bool only_empty);

// The file's records. Null entries of the three maps are held as null pointers; lookups return
// the stored records, not copies.
struct ConfigMap {
  std::string current_profile;
  int64_t keep_log_files = 0;
  int64_t keep_log_days = 0;
  std::map<std::string, std::shared_ptr<PrivateProfile>> profiles;
  std::map<std::string, std::shared_ptr<PrivateUser>> users;
  std::map<std::string, std::shared_ptr<PrivateEnvironment>> environments;
  lib::log::Logger log;  // not stored
  std::optional<int64_t> default_syntax;
  std::optional<std::string> cli_auto_prompt;
  std::map<std::string, PrivateServiceRouting> services;

  // The named environment completed in place: its catalog base's endpoints and its own, both
  // propagated, its own laid over the base, and a missing sign-in endpoint taken from the
  // base. A name not in the file is made (not stored) from the catalog; "" means "prod".
  lib::errors::Result<std::shared_ptr<PrivateEnvironment>> Environment(const std::string& name);
  lib::errors::Result<std::shared_ptr<PrivateUser>> User(const std::string& name);
  // A catalog environment's name that no profile has gives a generated profile (not stored)
  // and stores the user "auto-generated".
  lib::errors::Result<std::shared_ptr<PrivateProfile>> Profile(const std::string& name);
  lib::errors::Result<PrivateContext> Context(const std::string& profile);
  lib::errors::Result<PrivateConfig> Config(const std::string& profile);
};

struct VersionedConfigMap {
  int64_t version = 0;
  ConfigMap config_map;
};

// The catalog environment's default tree, unpropagated: one record per route; "" gives an
// empty tree; another name fails with "environment '%s' was not found".
lib::errors::Result<endpointtree::Endpoints> PrivateDefaultEndpoints(const std::string& name);

// The catalog environment's sign-in endpoint, or "federation-endpoint is not known for well
// known environment '%s' - add it to code or set in config explicitly".
lib::errors::Result<std::string> PrivateDefaultFederationEndpoint(const std::string& name);

// Every place set in `override` replaces the same place of `base` (the record is shared).
void PrivateOverrideBaseEndpoints(endpointtree::Endpoints& base,
                                  const endpointtree::Endpoints& override);

// The name of the user that Profile generates, and where its warning points to.
inline constexpr char kAutoGeneratedUser[] = "auto-generated";
std::string AutoProfileDocsURL();

}  // namespace tq::config
