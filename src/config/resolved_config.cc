#include "config/resolved_config.h"

namespace tq::config {

std::optional<ResolvedKey> FromKeyV2(const std::optional<AuthorizedKey>& key) {
  if (!key) return std::nullopt;
  ResolvedKey out;
  out.id = key->id;
  out.description = key->description;
  out.public_key = key->public_key;
  out.private_key = key->private_key;
  out.algorithm = key->key_algorithm;
  if (!key->service_account_id.empty()) {
    out.subject_kind = 1;
    out.service_account_id = key->service_account_id;
  } else if (!key->user_account_id.empty()) {
    out.subject_kind = 2;
    out.user_account_id = key->user_account_id;
  }
  if (!key->created_at.empty()) out.created_at = key->created_at;
  return out;
}

std::optional<AuthorizedKey> ToStoredKey(const std::optional<ResolvedKey>& key) {
  if (!key) return std::nullopt;
  AuthorizedKey out;
  out.id = key->id;
  out.description = key->description;
  out.key_algorithm = key->algorithm;
  out.public_key = key->public_key;
  out.private_key = key->private_key;
  if (key->created_at) out.created_at = *key->created_at;
  if (key->subject_kind == 1 || !key->service_account_id.empty()) {
    out.service_account_id = key->service_account_id;
  } else if (key->subject_kind == 2 || !key->user_account_id.empty()) {
    out.user_account_id = key->user_account_id;
  }
  return out;
}

ResolvedConfig V2ToConfig(const V2Profile* profile) {
  ResolvedConfig c;
  if (profile == nullptr) return c;
  const V2Profile& p = *profile;
  c.resources = {p.organization_id, p.rozuz_id, p.folder_id, p.folder_name, p.compute_default_zone};
  ResolvedAuth& a = c.auth;
  a.iam_token = p.iam_token;
  a.oauth_token = p.oauth_token;
  a.service_account_key = FromKeyV2(p.service_account_key);
  a.user_account_key = FromKeyV2(p.user_account_key);
  a.impersonate_service_account_id = p.impersonate_service_account_id;
  a.federation_id = p.federation_id;
  a.userpool_id = p.userpool_id;
  a.subject_id = p.subject_id;
  a.username = p.username;
  a.method = p.auth_method;
  a.skip_browser = p.fed_auth_browser_skip;
  a.no_browser = p.no_browser;
  a.instance_service_account = p.instance_service_account;
  a.instance_metadata_endpoint = p.instance_metadata_endpoint;
  a.iam_sidecar_service_account_id = p.iam_sidecar_service_account_id;
  a.iam_sidecar_endpoint = p.iam_sidecar_endpoint;
  c.endpoints.region = p.region;
  c.endpoints.public_api = p.public_endpoint;
  c.endpoints.federation = p.federation_endpoint;
  c.endpoints.storage = p.storage_endpoint;
  c.endpoints.mqtt = p.mqtt_endpoint;
  c.endpoints.tracing = p.tracing_endpoint;
  c.endpoints.services.emplace();
  for (const auto& [prefix, params] : p.merged_prefix_endpoints) {
    ResolvedEndpoint e{params.address};
    for (EndpointOption option : params.options) {
      e.plaintext = option == EndpointOption::kPlaintext;
      e.skip_tls_verify = option == EndpointOption::kSkipTLSVerify;
    }
    (*c.endpoints.services)[prefix] = e;
  }
  c.output = {p.output_format, p.query, p.print_metadata, p.no_user_output, p.summary, p.pager};
  c.client.retries = p.retry;
  c.client.timeout = p.timeout;
  c.client.debug = p.debug;
  c.client.debug_grpc = p.debug_grpc;
  c.client.plaintext = p.plaintext;
  c.client.referrer_id = p.referrer_id;
  c.client.feature_flags = p.feature_flags;
  c.client.additional_headers = p.additional_headers;
  c.client.trace_id = p.trace_id;
  return c;
}

}  // namespace tq::config
