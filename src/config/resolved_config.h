// The resolved client configuration that the credential chain and the SDK read, made from the
// active profile.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/stored_key.h"
#include "config/v2_spec.h"

namespace tq::config {

// An authorized key in plain fields.
struct ResolvedKey {
  std::string id;
  uint8_t subject_kind = 0;  // 0 none, 1 service account, 2 user account
  std::string service_account_id;
  std::string user_account_id;
  std::optional<std::string> created_at;  // RFC 3339
  std::string description;
  int32_t algorithm = 0;
  std::string public_key;
  std::string private_key;
  friend bool operator==(const ResolvedKey&, const ResolvedKey&) = default;
};

struct ResolvedResources {
  std::string organization_id, rozuz_id, folder_id, folder_name, zone;
};

struct ResolvedAuth {
  std::string iam_token, oauth_token;
  std::optional<ResolvedKey> service_account_key, user_account_key;
  std::string impersonate_service_account_id, federation_id, userpool_id, subject_id, username,
      method;
  bool skip_browser = false, no_browser = false, instance_service_account = false;
  std::string instance_metadata_endpoint, iam_sidecar_service_account_id, iam_sidecar_endpoint;
};

struct ResolvedEndpoint {
  std::string address;
  bool plaintext = false;
  bool skip_tls_verify = false;
  friend bool operator==(const ResolvedEndpoint&, const ResolvedEndpoint&) = default;
};

struct ResolvedEndpoints {
  std::string region, public_api, federation, storage, mqtt, tracing;
  // Absent only in the configuration of no profile.
  std::optional<std::map<std::string, ResolvedEndpoint>> services;
};

struct ResolvedOutput {
  std::string format, query;
  bool print_metadata = false, no_user_output = false;
  std::optional<std::vector<std::string>> summary;
  std::string pager;
};

struct ResolvedClient {
  int64_t retries = 0;
  std::string timeout;
  bool debug = false, debug_grpc = false, plaintext = false, skip_tls_verify = false;
  std::string referrer_id;
  std::optional<std::vector<std::string>> feature_flags, additional_headers;
  std::string trace_id;
};

struct ResolvedConfig {
  std::string profile;
  ResolvedResources resources;
  ResolvedAuth auth;
  ResolvedEndpoints endpoints;
  ResolvedOutput output;
  ResolvedClient client;
};

// The configuration of a profile; an empty one for no profile.
ResolvedConfig V2ToConfig(const V2Profile* profile);

// The key in plain fields; nullopt for no key.
std::optional<ResolvedKey> FromKeyV2(const std::optional<AuthorizedKey>& key);
// The reverse of FromKeyV2.
std::optional<AuthorizedKey> ToStoredKey(const std::optional<ResolvedKey>& key);

}  // namespace tq::config
