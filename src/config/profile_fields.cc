#include "config/profile_fields.h"

#include <algorithm>

namespace tq::config {
namespace {

using K = ProfileField::Kind;
using G = ProfileField::Group;
using lib::yaml::Node;

constexpr ProfileField kFields[] = {
    // In the profile file's key order.
    {.kind = K::kText,
     .key = "mqtt",
     .public_key = "mqtt",
     .public_rank = 21,
     .text = &V2Profile::mqtt_endpoint,
     .public_text = &PublicConfig::mqtt_endpoint},
    {.kind = K::kText,
     .key = "compute-default-zone",
     .property = "compute-default-zone",
     .public_key = "compute-default-zone",
     .public_rank = 18,
     .text = &V2Profile::compute_default_zone,
     .public_text = &PublicConfig::compute_default_zone},
    {.kind = K::kText, .key = "based-on", .text = &V2Profile::based_on},
    {.kind = K::kFlag, .key = "debug", .flag = &V2Profile::debug},
    {.kind = K::kFlag, .key = "debug-grpc", .flag = &V2Profile::debug_grpc},
    {.kind = K::kFlag, .key = "no-user-output", .flag = &V2Profile::no_user_output},
    {.kind = K::kFlag, .key = "plaintext", .flag = &V2Profile::plaintext},
    {.kind = K::kText, .key = "update-source", .text = &V2Profile::update_source},
    {.kind = K::kFlag, .key = "user-disabled-update", .flag = &V2Profile::user_disabled_update},
    {.kind = K::kInt, .key = "grpc-max-retry-count", .number = &V2Profile::grpc_max_retry_count},
    {.kind = K::kText, .key = "trace-log-path", .text = &V2Profile::trace_log_path},
    {.kind = K::kText, .key = "pager", .text = &V2Profile::pager},
    {.kind = K::kInt, .key = "retry", .number = &V2Profile::retry},
    {.kind = K::kText, .key = "timeout", .text = &V2Profile::timeout},
    {.kind = K::kBoundaries, .key = "resource-boundaries"},
    {.kind = K::kText,
     .key = "impersonate_service_account_id",
     .property = "impersonate-service-account-id",
     .public_key = "-",
     .public_rank = 22,
     .text = &V2Profile::impersonate_service_account_id,
     .public_text = &PublicConfig::impersonate_service_account_id},
    {.kind = K::kText,
     .key = "oauth-token",
     .property = "oauth-token",
     .public_key = "token",
     .public_rank = 1,
     .group = G::kCredential,
     .text = &V2Profile::oauth_token,
     .public_text = &PublicConfig::token},
    {.kind = K::kText,
     .key = "iam-token",
     .property = "iam-token",
     .group = G::kCredential,
     .text = &V2Profile::iam_token},
    {.kind = K::kKey,
     .key = "service-account-key",
     .property = "service-account-key",
     .public_key = "service-account-key",
     .public_rank = 2,
     .group = G::kCredential,
     .account_key = &V2Profile::service_account_key,
     .public_account_key = &PublicConfig::service_account_key},
    {.kind = K::kKey,
     .key = "user-account-key",
     .property = "user-account-key",
     .public_key = "user-account-key",
     .public_rank = 3,
     .group = G::kCredential,
     .account_key = &V2Profile::user_account_key,
     .public_account_key = &PublicConfig::user_account_key},
    {.kind = K::kFlag,
     .key = "instance-service-account",
     .property = "instance-service-account",
     .public_key = "instance-service-account",
     .public_rank = 4,
     .group = G::kCredential,
     .flag = &V2Profile::instance_service_account,
     .public_flag = &PublicConfig::instance_service_account},
    {.kind = K::kText,
     .key = "instance-metadata-endpoint",
     .text = &V2Profile::instance_metadata_endpoint},
    {.kind = K::kText,
     .key = "federation-id",
     .property = "federation-id",
     .public_key = "federation-id",
     .public_rank = 5,
     .group = G::kCredential,
     .text = &V2Profile::federation_id,
     .public_text = &PublicConfig::federation_id},
    {.kind = K::kText,
     .key = "userpool-id",
     .property = "userpool-id",
     .public_key = "userpool-id",
     .public_rank = 6,
     .group = G::kCredential,
     .text = &V2Profile::userpool_id,
     .public_text = &PublicConfig::userpool_id},
    {.kind = K::kText,
     .key = "username",
     .property = "username",
     .public_key = "username",
     .public_rank = 8,
     .group = G::kCredential,
     .text = &V2Profile::username,
     .public_text = &PublicConfig::username},
    // No property of its own, but part of the credential: a federated sign-in's subject.
    {.kind = K::kText,
     .key = "subject-id",
     .public_key = "subject-id",
     .public_rank = 7,
     .group = G::kCredential,
     .text = &V2Profile::subject_id,
     .public_text = &PublicConfig::subject_id},
    {.kind = K::kFlag,
     .key = "fed-auth-browser-skip",
     .property = "fed-auth-browser-skip",
     .public_key = "fed-auth-browser-skip",
     .public_rank = 23,
     .flag = &V2Profile::fed_auth_browser_skip,
     .public_flag = &PublicConfig::fed_auth_browser_skip},
    {.kind = K::kText,
     .key = "auth-method",
     .public_key = "auth-method",
     .public_rank = 9,
     .text = &V2Profile::auth_method,
     .public_text = &PublicConfig::auth_method},
    {.kind = K::kText,
     .key = "federation-endpoint",
     .property = "federation-endpoint",
     .public_key = "federation-endpoint",
     .public_rank = 11,
     .text = &V2Profile::federation_endpoint,
     .public_text = &PublicConfig::federation_endpoint},
    {.kind = K::kFlag,
     .key = "no-browser",
     .property = "no-browser",
     .public_key = "no-browser",
     .public_rank = 24,
     .flag = &V2Profile::no_browser,
     .public_flag = &PublicConfig::no_browser},
    {.kind = K::kText,
     .key = "region",
     .property = "region",
     .public_key = "region",
     .public_rank = 25,
     .text = &V2Profile::region,
     .public_text = &PublicConfig::region},
    {.kind = K::kText,
     .key = "organization-id",
     .property = "organization-id",
     .public_key = "organization-id",
     .public_rank = 17,
     .text = &V2Profile::organization_id,
     .public_text = &PublicConfig::organization_id},
    {.kind = K::kText,
     .key = "rozuz-id",
     .property = "rozuz-id",
     .public_key = "rozuz-id",
     .public_rank = 14,
     .always = true,
     .text = &V2Profile::rozuz_id,
     .public_text = &PublicConfig::rozuz_id},
    {.kind = K::kText,
     .key = "folder-id",
     .property = "folder-id",
     .public_key = "folder-id",
     .public_rank = 15,
     .group = G::kFolder,
     .always = true,
     .text = &V2Profile::folder_id,
     .public_text = &PublicConfig::folder_id},
    {.kind = K::kText,
     .key = "folder-name",
     .property = "folder-name",
     .public_key = "folder-name",
     .public_rank = 16,
     .group = G::kFolder,
     .text = &V2Profile::folder_name,
     .public_text = &PublicConfig::folder_name},
    {.kind = K::kText,
     .key = "format",
     .property = "format",
     .public_key = "format",
     .public_rank = 19,
     .public_type = "format.Format",
     .text = &V2Profile::output_format,
     .public_text = &PublicConfig::output_format},
    {.kind = K::kList, .key = "summary", .list = &V2Profile::summary},
    // The older file's "jq" is the query of today's profiles (see ConvertPublicProfile).
    {.kind = K::kText,
     .key = "query",
     .property = "jq",
     .public_key = "jq",
     .public_rank = 20,
     .text = &V2Profile::query,
     .public_text = &PublicConfig::jq},
    {.kind = K::kFlag, .key = "print-metadata", .flag = &V2Profile::print_metadata},
    {.kind = K::kS3, .key = "s3", .public_key = "s3", .public_rank = 26},
    {.kind = K::kText, .key = "referrer-id", .text = &V2Profile::referrer_id},
    {.kind = K::kList, .key = "feature-flags", .list = &V2Profile::feature_flags},
    {.kind = K::kList, .key = "additional-headers", .list = &V2Profile::additional_headers},
    {.kind = K::kText, .key = "trace-id", .text = &V2Profile::trace_id},
    {.kind = K::kList, .key = "services", .list = &V2Profile::services},
    {.kind = K::kExtensions, .key = "extensions"},
    {.kind = K::kText, .key = "cli-auto-prompt", .text = &V2Profile::cli_auto_prompt},
    // Not written to the profile file.
    {.kind = K::kFlag, .flag = &V2Profile::legacy_public_cli},
    {.kind = K::kText, .text = &V2Profile::jq},
    {.kind = K::kText,
     .public_key = "endpoint",
     .public_rank = 10,
     .text = &V2Profile::public_endpoint,
     .public_text = &PublicConfig::endpoint},
    {.kind = K::kText,
     .property = "storage-endpoint",
     .public_key = "storage-endpoint",
     .public_rank = 13,
     .text = &V2Profile::storage_endpoint,
     .public_text = &PublicConfig::storage_endpoint},
    {.kind = K::kText,
     .public_key = "tracing-endpoint",
     .public_rank = 12,
     .text = &V2Profile::tracing_endpoint,
     .public_text = &PublicConfig::tracing_endpoint},
    {.kind = K::kText, .text = &V2Profile::override_zone},
    {.kind = K::kText, .text = &V2Profile::iam_sidecar_service_account_id},
    {.kind = K::kText, .text = &V2Profile::iam_sidecar_endpoint},
    {.kind = K::kEndpoints},
};

constexpr S3Field kS3Fields[] = {
    {.key = "multipart-chunksize", .text = &PublicS3Config::multipart_chunksize},
    {.key = "multipart-threshold", .text = &PublicS3Config::multipart_threshold},
    {.key = "max-concurrent-requests",
     .number = &PublicS3Config::max_concurrent_requests,
     .unset_value = 10},
    {.key = "max-queue-size", .number = &PublicS3Config::max_queue_size, .unset_value = 1000},
};

// Applies `fn` to the field of `profile` that `field` names, as a reference of its own type.
template <typename P, typename Fn>
decltype(auto) Visit(const ProfileField& field, P& profile, Fn&& fn) {
  switch (field.kind) {
    case K::kText:
      return fn(profile.*field.text);
    case K::kFlag:
      return fn(profile.*field.flag);
    case K::kInt:
      return fn(profile.*field.number);
    case K::kKey:
      return fn(profile.*field.account_key);
    case K::kList:
      return fn(profile.*field.list);
    case K::kBoundaries:
      return fn(profile.resource_boundaries);
    case K::kS3:
      return fn(profile.s3);
    case K::kExtensions:
      return fn(profile.extensions);
    case K::kEndpoints:
      break;
  }
  return fn(profile.merged_prefix_endpoints);
}

template <typename T>
bool IsZero(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int64_t> ||
                std::is_same_v<T, V2S3Config>) {
    return value == T{};
  } else if constexpr (requires { value.has_value(); }) {
    return !value.has_value();
  } else {
    return value.empty();
  }
}

}  // namespace

std::span<const ProfileField> ProfileFields() { return kFields; }

const std::vector<const ProfileField*>& PublicProfileFields() {
  static const std::vector<const ProfileField*>* fields = [] {
    auto* out = new std::vector<const ProfileField*>;
    for (const ProfileField& f : kFields) {
      if (f.public_key != nullptr) out->push_back(&f);
    }
    std::sort(out->begin(), out->end(), [](const ProfileField* a, const ProfileField* b) {
      return a->public_rank < b->public_rank;
    });
    return out;
  }();
  return *fields;
}

const ProfileField* FieldOfProperty(std::string_view name) {
  if (name.starts_with("s3.")) {
    for (const S3Field& s : kS3Fields) {
      if (name.substr(3) == s.key) {
        for (const ProfileField& f : kFields) {
          if (f.kind == K::kS3) return &f;
        }
      }
    }
    return nullptr;
  }
  for (const ProfileField& f : kFields) {
    if (f.property != nullptr && name == f.property) return &f;
  }
  return nullptr;
}

bool FieldIsEmpty(const ProfileField& field, const V2Profile& profile) {
  return Visit(field, profile, [](const auto& value) { return IsZero(value); });
}

void ClearField(const ProfileField& field, V2Profile& profile) {
  Visit(field, profile, [](auto& value) { value = std::remove_reference_t<decltype(value)>{}; });
}

void CopyField(const ProfileField& field, const V2Profile& source, V2Profile& target) {
  Visit(field, target, [&](auto& value) {
    using T = std::remove_reference_t<decltype(value)>;
    Visit(field, source, [&](const auto& from) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(from)>, T>) value = from;
    });
  });
}

bool FieldDiffers(const ProfileField& field, const V2Profile& a, const V2Profile& b) {
  return Visit(field, a, [&](const auto& x) {
    using T = std::remove_cvref_t<decltype(x)>;
    return Visit(field, b, [&](const auto& y) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(y)>, T>) {
        return !(x == y);
      } else {
        return false;
      }
    });
  });
}

void FieldFromPublic(const ProfileField& field, const PublicConfig& stored, V2Profile& profile) {
  switch (field.kind) {
    case K::kText:
      profile.*field.text = stored.*field.public_text;
      break;
    case K::kFlag:
      profile.*field.flag = stored.*field.public_flag;
      break;
    case K::kKey:
      profile.*field.account_key = stored.*field.public_account_key;
      break;
    case K::kS3:
      profile.s3 = stored.s3;
      break;
    default:
      break;
  }
}

void FieldToPublic(const ProfileField& field, const V2Profile& profile, PublicConfig& stored) {
  switch (field.kind) {
    case K::kText:
      stored.*field.public_text = profile.*field.text;
      break;
    case K::kFlag:
      stored.*field.public_flag = profile.*field.flag;
      break;
    case K::kKey:
      stored.*field.public_account_key = profile.*field.account_key;
      break;
    case K::kS3:
      stored.s3 = profile.s3;
      break;
    default:
      break;
  }
}

std::span<const S3Field> S3Fields() { return kS3Fields; }

void DecodeS3(lib::yaml::Decoder& d, const lib::yaml::DocNode& node, std::string_view type,
              PublicS3Config& s3) {
  d.Record(node, type, [&](const std::string& key, const lib::yaml::DocNode& v) {
    for (const S3Field& f : kS3Fields) {
      if (key != f.key) continue;
      if (f.text) {
        d.String(v, &(s3.*f.text));
      } else {
        d.Int(v, &(s3.*f.number));
      }
      return true;
    }
    return false;
  });
}

Node EncodeS3(const PublicS3Config& s3) {
  Node m = Node::Mapping();
  for (const S3Field& f : kS3Fields) {
    if (f.text && !(s3.*f.text).empty()) m.Add(f.key, Node::CompatString(s3.*f.text));
    if (f.number && s3.*f.number != 0) m.Add(f.key, Node::Plain(std::to_string(s3.*f.number)));
  }
  return m;
}

}  // namespace tq::config
