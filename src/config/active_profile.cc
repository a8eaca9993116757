#include "config/active_profile.h"

#include <algorithm>
#include <vector>

#include "lib/errors/client_error.h"

namespace tq::config {
namespace {

using lib::errors::ClientErrorf;

std::string CyclePath(const std::vector<std::string>& chain, const std::string& again) {
  std::string path;
  auto start = std::find(chain.begin(), chain.end(), again);
  for (auto it = start; it != chain.end(); ++it) path += *it + " -> ";
  return path + again;
}

lib::errors::Result<V2Profile> ResolveProfileChain(const V2ConfigFileSpec& spec,
                                                   const std::string& name,
                                                   const InstallationLookup& installations,
                                                   std::vector<std::string>& chain) {
  auto it = spec.profiles.find(name);
  if (it == spec.profiles.end()) {
    if (auto installation = installations ? installations(name) : std::nullopt) {
      V2Profile synthesised;
      synthesised.federation_id = kDefaultFederationID;
      synthesised.federation_endpoint = installation->fed_host;
      synthesised.region = name;
      return synthesised;
    }
    return ClientErrorf("profile '%s' was not found", name);
  }
  const V2Profile& own = it->second;
  if (own.based_on.empty()) return own;
  // A chain that comes back to a profile on it would resolve forever.
  chain.push_back(name);
  if (std::find(chain.begin(), chain.end(), own.based_on) != chain.end()) {
    return ClientErrorf("profile '%s' based-on cycle: %s", chain.front(),
                        CyclePath(chain, own.based_on));
  }
  auto base = ResolveProfileChain(spec, own.based_on, installations, chain);
  if (!base.ok()) return base.error();
  V2Profile resolved = *base;
  UpdateEmptyFields(resolved, own);
  resolved.inherited_resource_boundaries = base->inherited_resource_boundaries;
  if (base->resource_boundaries) {
    resolved.inherited_resource_boundaries.push_back(*base->resource_boundaries);
  }
  resolved.resource_boundaries = own.resource_boundaries;
  return resolved;
}

lib::errors::Result<V2Service> ResolveServiceChain(const V2ConfigFileSpec& spec,
                                                   const std::string& name,
                                                   std::vector<std::string>& chain) {
  auto it = spec.services.find(name);
  if (it == spec.services.end()) {
    return ClientErrorf("service '%s' is not specified in config", name);
  }
  const V2Service& own = it->second;
  if (own.based_on.empty()) return own;
  chain.push_back(name);
  if (std::find(chain.begin(), chain.end(), own.based_on) != chain.end()) {
    return ClientErrorf("service '%s' based-on cycle: %s", chain.front(),
                        CyclePath(chain, own.based_on));
  }
  auto base = ResolveServiceChain(spec, own.based_on, chain);
  if (!base.ok()) return base.error();
  V2Service resolved = *base;
  UpdateEmptyFields(resolved, own);
  return resolved;
}

}  // namespace

std::string SelectPublicProfile(V2ConfigFileSpec& spec, const GlobalParams& params,
                                const ConvertOptions& options,
                                const InstallationLookup& installations) {
  if (!params.profile.empty()) {
    const std::string& name = params.profile;
    if (!spec.profiles.count(name) && installations && installations(name)) {
      std::string region = name == "prod" ? "ru" : name;
      if (const RegionParams* row = FindRegion(region)) {
        V2Profile p;
        p.region = region;
        p.federation_id = kDefaultFederationID;
        p.federation_endpoint = row->federation_endpoint;
        if (options.legacy_public_cli) p.output_format = "text";
        spec.profiles[name] = std::move(p);
      }
    }
    return name;
  }
  if (spec.current_profile.empty()) spec.current_profile = "default";
  if (!spec.profiles.count(spec.current_profile)) {
    PublicConfig empty = EmptyPublicConfig(options);
    spec.profiles[spec.current_profile] = ConvertPublicProfile(&empty, options);
  }
  return spec.current_profile;
}

lib::errors::Result<V2Profile> ResolveProfile(const V2ConfigFileSpec& spec, const std::string& name,
                                              const InstallationLookup& installations) {
  std::vector<std::string> chain;
  return ResolveProfileChain(spec, name, installations, chain);
}

lib::errors::Result<V2Profile> GetCurrentProfile(const V2ConfigFileSpec* spec,
                                                 const InstallationLookup& installations) {
  if (spec == nullptr) return ClientErrorf("config map is nil");
  return ResolveProfile(*spec, spec->current_profile, installations);
}

lib::errors::Result<V2Service> ResolveService(const V2ConfigFileSpec& spec,
                                              const std::string& name) {
  std::vector<std::string> chain;
  return ResolveServiceChain(spec, name, chain);
}

lib::errors::Result<V2Context> ResolveContext(const V2ConfigFileSpec& spec, const std::string& name,
                                              const InstallationLookup& installations) {
  auto profile = ResolveProfile(spec, name, installations);
  if (!profile.ok()) return profile.error();
  V2Context context{*profile, {}};
  if (profile->services) {
    for (const std::string& service : *profile->services) {
      auto resolved = ResolveService(spec, service);
      if (!resolved.ok()) return resolved.error();
      context.services[service] = *resolved;
    }
  }
  return context;
}

lib::errors::Result<V2Profile> CreateActiveProfile(const V2ConfigFileSpec& spec,
                                                   const GlobalParams& g, const std::string& name,
                                                   const InstallationLookup& installations) {
  auto resolved = ResolveProfile(spec, name, installations);
  if (!resolved.ok()) {
    return lib::errors::Errorf("failed to create active profile '%s': %v", name, resolved.error());
  }
  V2Profile p = *resolved;
  auto set_text = [](std::string& field, const std::string& value) {
    if (!value.empty()) field = value;
  };
  auto set_flag = [](bool& field, bool value) {
    if (value) field = true;
  };
  set_flag(p.debug, g.debug);
  set_flag(p.debug_grpc, g.debug_grpc);
  set_flag(p.no_user_output, g.no_user_output);
  set_flag(p.plaintext, g.plaintext);
  set_text(p.update_source, g.update_source);
  set_flag(p.user_disabled_update, g.user_disabled_update);
  if (g.grpc_max_retry_count != 0) p.grpc_max_retry_count = g.grpc_max_retry_count;
  set_text(p.trace_log_path, g.trace_log_path);
  set_text(p.pager, g.pager);
  if (g.retry != 0) p.retry = g.retry;
  set_text(p.timeout, g.timeout);
  set_text(p.region, g.region);
  set_text(p.impersonate_service_account_id, g.impersonate_service_account_id);
  set_text(p.instance_metadata_endpoint, g.instance_metadata_endpoint);
  set_flag(p.instance_service_account, g.instance_service_account);
  p.iam_sidecar_service_account_id = g.iam_sidecar_service_account_id;
  p.iam_sidecar_endpoint = g.iam_sidecar_endpoint;
  set_flag(p.no_browser, g.no_browser);
  set_text(p.iam_token, g.iam_token);
  if (g.legacy_public_cli) {
    p.legacy_public_cli = true;
    if (g.legacy_format_set) p.output_format = g.output_format;
    if (g.legacy_token_set) p.oauth_token = g.oauth_token;
    if (g.legacy_jq_set) p.jq = g.jq;
  }
  if (g.legacy_endpoint_set) p.public_endpoint = g.public_endpoint;
  set_text(p.organization_id, g.organization_id);
  set_text(p.rozuz_id, g.rozuz_id);
  set_text(p.folder_id, g.folder_id);
  if (!g.folder_name.empty()) {
    p.folder_id.clear();
    p.folder_name = g.folder_name;
  }
  set_text(p.query, g.query);
  set_text(p.output_format, g.output_format);
  if (g.legacy_public_cli) {
    if (g.legacy_query_set) {
      p.jq.clear();
    } else if (!p.jq.empty() || g.legacy_jq_set) {
      p.query.clear();
    }
  } else if (g.legacy_query_set) {
    p.query = g.query;
  } else if (g.legacy_jq_set) {
    p.query = g.jq;
  }
  set_flag(p.print_metadata, g.print_metadata);
  set_text(p.referrer_id, g.referrer_id);
  if (!g.feature_flags.empty()) p.feature_flags = g.feature_flags;
  if (!g.additional_headers.empty()) p.additional_headers = g.additional_headers;
  set_text(p.trace_id, g.trace_id);
  set_text(p.cli_auto_prompt, g.cli_auto_prompt);
  return p;
}

}  // namespace tq::config
