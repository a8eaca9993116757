#include "config/properties.h"

#include <memory>

#include "cli/flag_set.h"

namespace tq::config {
namespace {

using lib::errors::Errorf;

lib::errors::Error UnknownField(std::string_view name) {
  return Errorf("unknown config field '%s'", std::string(name));
}

// A flag set over the profile's fields, so that properties read and convert their values as
// command-line flags do.
std::unique_ptr<cli::FlagSet> PropertyFlags(V2Profile& p) {
  auto flags = std::make_unique<cli::FlagSet>("config");
  auto text = [&](std::string* field, const char* name) {
    flags->StringVarP(field, name, "", *field, "");
  };
  auto flag = [&](bool* field, const char* name) { flags->BoolVarP(field, name, "", *field, ""); };
  text(&p.rozuz_id, "rozuz-id");
  text(&p.folder_id, "folder-id");
  text(&p.folder_name, "folder-name");
  text(&p.oauth_token, "oauth-token");
  text(&p.iam_token, "iam-token");
  text(&p.impersonate_service_account_id, "impersonate-service-account-id");
  flag(&p.no_browser, "no-browser");
  text(&p.output_format, "format");
  text(&p.query, "jq");
  text(&p.federation_endpoint, "federation-endpoint");
  text(&p.compute_default_zone, "compute-default-zone");
  flag(&p.instance_service_account, "instance-service-account");
  flag(&p.fed_auth_browser_skip, "fed-auth-browser-skip");
  text(&p.federation_id, "federation-id");
  text(&p.userpool_id, "userpool-id");
  text(&p.username, "username");
  text(&p.region, "region");
  text(&p.organization_id, "organization-id");
  text(&p.storage_endpoint, "storage-endpoint");
  flags->IntVarP(&p.s3.max_concurrent_requests, "s3.max-concurrent-requests", "",
                 p.s3.max_concurrent_requests, "");
  flags->IntVarP(&p.s3.max_queue_size, "s3.max-queue-size", "", p.s3.max_queue_size, "");
  text(&p.s3.multipart_chunksize, "s3.multipart-chunksize");
  text(&p.s3.multipart_threshold, "s3.multipart-threshold");
  return flags;
}

bool IsKeyProperty(std::string_view name) {
  return name == "user-account-key" || name == "service-account-key";
}

bool IsCredential(std::string_view name) {
  for (std::string_view c :
       {"username", "iam-token", "oauth-token", "userpool-id", "federation-id", "user-account-key",
        "service-account-key", "instance-service-account"}) {
    if (name == c) return true;
  }
  return false;
}

}  // namespace

lib::errors::Result<PropertyValue> GetProperty(const V2Profile& profile, std::string_view name) {
  PropertyValue out;
  if (IsKeyProperty(name)) {
    out.is_key = true;
    out.key = name == "user-account-key" ? profile.user_account_key : profile.service_account_key;
    return out;
  }
  // The flags bind to the fields; a copy keeps the caller's profile untouched.
  V2Profile copy = profile;
  auto flags = PropertyFlags(copy);
  const cli::Flag* flag = flags->Lookup(name);
  if (flag == nullptr) return UnknownField(name);
  out.text = flag->value->String();
  return out;
}

lib::errors::Error SetProperty(lib::fs::FileSystem& fs, V2Profile& p, std::string_view name,
                               std::string_view value) {
  if (!value.empty()) {
    if (name == "folder-id" || name == "folder-name") {
      p.folder_id.clear();
      p.folder_name.clear();
    } else if (IsCredential(name)) {
      p.oauth_token.clear();
      p.iam_token.clear();
      p.service_account_key.reset();
      p.user_account_key.reset();
      p.instance_service_account = false;
      p.federation_id.clear();
      p.userpool_id.clear();
      p.username.clear();
      p.subject_id.clear();
    }
  }
  if (IsKeyProperty(name)) {
    std::optional<AuthorizedKey>& slot =
        name == "user-account-key" ? p.user_account_key : p.service_account_key;
    if (value.empty()) {
      slot.reset();
      return {};
    }
    const std::string path(value);
    auto bytes = fs.ReadFile(path);
    if (!bytes.ok()) return Errorf("read key file %s: %w", path, bytes.error());
    auto key = ReadKeyFromJSONBytes(*bytes);
    if (!key.ok()) return key.error();
    slot = std::move(key).value();
    return {};
  }
  if (value.empty() && name == "s3.max-queue-size") {
    p.s3.max_queue_size = 1000;
    return {};
  }
  if (value.empty() && name == "s3.max-concurrent-requests") {
    p.s3.max_concurrent_requests = 10;
    return {};
  }
  auto flags = PropertyFlags(p);
  cli::Flag* flag = flags->Lookup(name);
  if (flag == nullptr) return UnknownField(name);
  std::string text(value);
  if (text.empty() && (name == "instance-service-account" || name == "no-browser" ||
                       name == "fed-auth-browser-skip")) {
    text = "false";
  }
  if (cli::Error err = flag->value->Set(text); !err.ok()) {
    return lib::errors::New(err.message());
  }
  return {};
}

}  // namespace tq::config
