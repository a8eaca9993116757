// The in-memory configuration spec of a run: profiles (V2Profile), per-service entries and the
// current profile's name. Made from the stored file by the loader (public_load.h).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/boundaries.h"
#include "config/public_profiles.h"
#include "endpointtree/prefix_map.h"
#include "lib/errors/errors.h"
#include "lib/yaml/document.h"

namespace tq::config {

using V2S3Config = PublicS3Config;

// The routing form of endpoints belongs to the endpoint tree, which sits below config.
using EndpointOption = endpointtree::EndpointOption;
using EndpointParams = endpointtree::EndpointParams;
using PrefixToEndpoint = endpointtree::PrefixMap;

// An endpoint as a service entry names it.
struct ServiceEndpoint {
  std::string address;
  bool plaintext = false;  // no TLS
  bool insecure = false;   // TLS without verifying the server
  friend bool operator==(const ServiceEndpoint&, const ServiceEndpoint&) = default;
};

struct V2Service {
  std::string based_on;
  std::optional<ServiceEndpoint> endpoint;
  std::optional<int> version_api;  // 0 for v0, 1 for v1
  friend bool operator==(const V2Service&, const V2Service&) = default;
};

struct V2Profile {
  bool legacy_public_cli = false;  // not stored
  std::string jq;                  // not stored: the older style's filter
  std::string public_endpoint;     // not stored
  std::string mqtt_endpoint;
  std::string storage_endpoint;  // not stored
  std::string tracing_endpoint;  // not stored
  std::string compute_default_zone;
  std::string override_zone;  // not stored
  std::string based_on;
  bool debug = false;
  bool debug_grpc = false;
  bool no_user_output = false;
  bool plaintext = false;
  std::string update_source;
  bool user_disabled_update = false;
  int64_t grpc_max_retry_count = 0;
  std::string trace_log_path;
  std::string pager;
  int64_t retry = 0;
  std::string timeout;
  std::optional<ResourceBoundaries> resource_boundaries;
  std::vector<ResourceBoundaries> inherited_resource_boundaries;  // not stored; outermost first
  std::string impersonate_service_account_id;
  std::string oauth_token;
  std::string iam_token;
  std::optional<AuthorizedKey> service_account_key;
  std::optional<AuthorizedKey> user_account_key;
  bool instance_service_account = false;
  std::string instance_metadata_endpoint;
  std::string federation_id;
  std::string userpool_id;
  std::string username;
  std::string subject_id;
  bool fed_auth_browser_skip = false;
  std::string auth_method;
  std::string federation_endpoint;
  bool no_browser = false;
  std::string iam_sidecar_service_account_id;  // not stored
  std::string iam_sidecar_endpoint;            // not stored
  std::string region;
  PrefixToEndpoint merged_prefix_endpoints;  // not stored
  std::string organization_id;
  std::string rozuz_id;
  std::string folder_id;
  std::string folder_name;
  std::string output_format;
  std::optional<std::vector<std::string>> summary;
  std::string query;
  bool print_metadata = false;
  V2S3Config s3;
  std::string referrer_id;
  std::optional<std::vector<std::string>> feature_flags;
  std::optional<std::vector<std::string>> additional_headers;
  std::string trace_id;
  std::optional<std::vector<std::string>> services;
  std::map<std::string, lib::yaml::DocNode> extensions;
  std::string cli_auto_prompt;

  // The boundary layers that apply, outermost first: the inherited ones, then the profile's
  // own list when it has one.
  std::vector<ResourceBoundaries> ResourceBoundaryLayers() const;
};

struct V2ConfigFileSpec {
  int version = 0;
  std::string current_profile;
  int keep_log_files = 0;
  int keep_log_days = 0;
  std::map<std::string, V2Profile> profiles;
  std::map<std::string, V2Service> services;
};

// Fills every field of `target` that holds its zero value (empty text, false, 0, absent
// key or list, empty map) from `source`. The inherited boundary layers are not touched.
void UpdateEmptyFields(V2Profile& target, const V2Profile& source);
void UpdateEmptyFields(V2Service& target, const V2Service& source);

// Fails with "only one of 'a', 'b' should be specified" when the profile sets two or more
// credentials (a subject id hides federation id, user pool id and user name).
lib::errors::Error MoreThanOneCredential(const V2Profile& profile);

}  // namespace tq::config
