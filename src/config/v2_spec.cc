#include "config/v2_spec.h"

#include "lib/errors/client_error.h"

namespace tq::config {
namespace {

template <typename T>
bool IsZero(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value.empty();
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                       std::is_same_v<T, int64_t>) {
    return value == T{};
  } else if constexpr (std::is_same_v<T, V2S3Config>) {
    return value == V2S3Config{};
  } else {
    return !value.has_value();
  }
}

template <typename T>
void Fill(T& target, const T& source) {
  if (IsZero(target)) target = source;
}

template <typename K, typename V>
void Fill(std::map<K, V>& target, const std::map<K, V>& source) {
  if (target.empty()) target = source;
}

}  // namespace

std::vector<ResourceBoundaries> V2Profile::ResourceBoundaryLayers() const {
  std::vector<ResourceBoundaries> layers = inherited_resource_boundaries;
  if (resource_boundaries) layers.push_back(*resource_boundaries);
  return layers;
}

void UpdateEmptyFields(V2Profile& t, const V2Profile& s) {
  Fill(t.legacy_public_cli, s.legacy_public_cli);
  Fill(t.jq, s.jq);
  Fill(t.public_endpoint, s.public_endpoint);
  Fill(t.mqtt_endpoint, s.mqtt_endpoint);
  Fill(t.storage_endpoint, s.storage_endpoint);
  Fill(t.tracing_endpoint, s.tracing_endpoint);
  Fill(t.compute_default_zone, s.compute_default_zone);
  Fill(t.override_zone, s.override_zone);
  Fill(t.based_on, s.based_on);
  Fill(t.debug, s.debug);
  Fill(t.debug_grpc, s.debug_grpc);
  Fill(t.no_user_output, s.no_user_output);
  Fill(t.plaintext, s.plaintext);
  Fill(t.update_source, s.update_source);
  Fill(t.user_disabled_update, s.user_disabled_update);
  Fill(t.grpc_max_retry_count, s.grpc_max_retry_count);
  Fill(t.trace_log_path, s.trace_log_path);
  Fill(t.pager, s.pager);
  Fill(t.retry, s.retry);
  Fill(t.timeout, s.timeout);
  Fill(t.resource_boundaries, s.resource_boundaries);
  Fill(t.impersonate_service_account_id, s.impersonate_service_account_id);
  Fill(t.oauth_token, s.oauth_token);
  Fill(t.iam_token, s.iam_token);
  Fill(t.service_account_key, s.service_account_key);
  Fill(t.user_account_key, s.user_account_key);
  Fill(t.instance_service_account, s.instance_service_account);
  Fill(t.instance_metadata_endpoint, s.instance_metadata_endpoint);
  Fill(t.federation_id, s.federation_id);
  Fill(t.userpool_id, s.userpool_id);
  Fill(t.username, s.username);
  Fill(t.subject_id, s.subject_id);
  Fill(t.fed_auth_browser_skip, s.fed_auth_browser_skip);
  Fill(t.auth_method, s.auth_method);
  Fill(t.federation_endpoint, s.federation_endpoint);
  Fill(t.no_browser, s.no_browser);
  Fill(t.iam_sidecar_service_account_id, s.iam_sidecar_service_account_id);
  Fill(t.iam_sidecar_endpoint, s.iam_sidecar_endpoint);
  Fill(t.region, s.region);
  Fill(t.merged_prefix_endpoints, s.merged_prefix_endpoints);
  Fill(t.organization_id, s.organization_id);
  Fill(t.rozuz_id, s.rozuz_id);
  Fill(t.folder_id, s.folder_id);
  Fill(t.folder_name, s.folder_name);
  Fill(t.output_format, s.output_format);
  Fill(t.summary, s.summary);
  Fill(t.query, s.query);
  Fill(t.print_metadata, s.print_metadata);
  Fill(t.s3, s.s3);
  Fill(t.referrer_id, s.referrer_id);
  Fill(t.feature_flags, s.feature_flags);
  Fill(t.additional_headers, s.additional_headers);
  Fill(t.trace_id, s.trace_id);
  Fill(t.services, s.services);
  Fill(t.extensions, s.extensions);
  Fill(t.cli_auto_prompt, s.cli_auto_prompt);
}

void UpdateEmptyFields(V2Service& t, const V2Service& s) {
  Fill(t.based_on, s.based_on);
  Fill(t.endpoint, s.endpoint);
  Fill(t.version_api, s.version_api);
}

lib::errors::Error MoreThanOneCredential(const V2Profile& p) {
  std::vector<std::string> set;
  if (!p.oauth_token.empty()) set.push_back("token");
  if (p.service_account_key) set.push_back("service-account-key");
  if (p.user_account_key) set.push_back("user-account-key");
  if (!p.iam_token.empty()) set.push_back("iam-token");
  if (!p.subject_id.empty()) {
    set.push_back("subject-id");
  } else {
    if (!p.federation_id.empty()) set.push_back("federation-id");
    if (!p.userpool_id.empty()) set.push_back("userpool-id");
    if (!p.username.empty()) set.push_back("username");
  }
  if (set.size() < 2) return {};
  std::string joined;
  for (size_t i = 0; i < set.size(); ++i) joined += (i ? "', '" : "") + set[i];
  return lib::errors::ClientErrorf("only one of '%s' should be specified", joined);
}

}  // namespace tq::config
