#include "config/public_profiles.h"

#include <algorithm>

#include "lib/yaml/decoder.h"
#include "lib/yaml/emitter.h"

namespace tq::config {

using lib::yaml::Decoder;
using lib::yaml::DocNode;
using lib::yaml::ParseYAML;

namespace {

using lib::yaml::Node;

// One key of a stored profile, in the order the file writes them.
struct ConfigField {
  const char* key;
  std::string PublicConfig::*text = nullptr;
  bool PublicConfig::*flag = nullptr;
  std::optional<AuthorizedKey> PublicConfig::*account_key = nullptr;
  const char* text_type = "string";
};

constexpr ConfigField kConfigFields[] = {
    {"token", &PublicConfig::token},
    {"service-account-key", nullptr, nullptr, &PublicConfig::service_account_key},
    {"user-account-key", nullptr, nullptr, &PublicConfig::user_account_key},
    {"instance-service-account", nullptr, &PublicConfig::instance_service_account},
    {"federation-id", &PublicConfig::federation_id},
    {"userpool-id", &PublicConfig::userpool_id},
    {"subject-id", &PublicConfig::subject_id},
    {"username", &PublicConfig::username},
    {"auth-method", &PublicConfig::auth_method},
    {"endpoint", &PublicConfig::endpoint},
    {"federation-endpoint", &PublicConfig::federation_endpoint},
    {"tracing-endpoint", &PublicConfig::tracing_endpoint},
    {"storage-endpoint", &PublicConfig::storage_endpoint},
    {"rozuz-id", &PublicConfig::rozuz_id},
    {"folder-id", &PublicConfig::folder_id},
    {"folder-name", &PublicConfig::folder_name},
    {"organization-id", &PublicConfig::organization_id},
    {"compute-default-zone", &PublicConfig::compute_default_zone},
    {"format", &PublicConfig::output_format, nullptr, nullptr, "format.Format"},
    {"jq", &PublicConfig::jq},
    {"mqtt", &PublicConfig::mqtt_endpoint},
    {"-", &PublicConfig::impersonate_service_account_id},
    {"fed-auth-browser-skip", nullptr, &PublicConfig::fed_auth_browser_skip},
    {"no-browser", nullptr, &PublicConfig::no_browser},
    {"region", &PublicConfig::region},
    {"s3"},
};

void DecodeS3(Decoder& d, const DocNode& node, PublicS3Config& s3) {
  d.Record(node, "configfile.PublicS3Config", [&](const std::string& key, const DocNode& v) {
    if (key == "multipart-chunksize") return d.String(v, &s3.multipart_chunksize), true;
    if (key == "multipart-threshold") return d.String(v, &s3.multipart_threshold), true;
    if (key == "max-concurrent-requests") return d.Int(v, &s3.max_concurrent_requests), true;
    if (key == "max-queue-size") return d.Int(v, &s3.max_queue_size), true;
    return false;
  });
}

void DecodeConfig(Decoder& d, const DocNode& node, PublicConfig& config) {
  d.Record(node, "configfile.PublicConfig", [&](const std::string& key, const DocNode& v) {
    for (const ConfigField& f : kConfigFields) {
      if (key != f.key) continue;
      if (f.text) {
        d.String(v, &(config.*f.text), f.text_type);
      } else if (f.flag) {
        d.Bool(v, &(config.*f.flag));
      } else if (f.account_key) {
        if (v.IsNull()) {
          (config.*f.account_key).reset();
        } else {
          auto parsed = KeyFromYAML(v);
          if (!parsed.ok()) {
            d.Abort(parsed.error());
          } else {
            config.*f.account_key = std::move(parsed).value();
          }
        }
      } else {
        DecodeS3(d, v, config.s3);
      }
      return true;
    }
    return false;
  });
}

Node Text(const std::string& s) { return Node::CompatString(s); }

Node EncodeS3(const PublicS3Config& s3) {
  Node m = Node::Mapping();
  if (!s3.multipart_chunksize.empty()) m.Add("multipart-chunksize", Text(s3.multipart_chunksize));
  if (!s3.multipart_threshold.empty()) m.Add("multipart-threshold", Text(s3.multipart_threshold));
  if (s3.max_concurrent_requests != 0) {
    m.Add("max-concurrent-requests", Node::Plain(std::to_string(s3.max_concurrent_requests)));
  }
  if (s3.max_queue_size != 0) {
    m.Add("max-queue-size", Node::Plain(std::to_string(s3.max_queue_size)));
  }
  return m;
}

Node EncodeConfig(const PublicConfig& config) {
  Node m = Node::Mapping();
  for (const ConfigField& f : kConfigFields) {
    if (f.text) {
      if (!(config.*f.text).empty()) m.Add(f.key, Text(config.*f.text));
    } else if (f.flag) {
      if (config.*f.flag) m.Add(f.key, Node::Bool(true));
    } else if (f.account_key) {
      if (config.*f.account_key) m.Add(f.key, KeyToYAML(*(config.*f.account_key)));
    } else if (!(config.s3 == PublicS3Config{})) {
      m.Add(f.key, EncodeS3(config.s3));
    }
  }
  return m;
}

}  // namespace

std::vector<std::string> PublicProfiles::List() const {
  std::vector<std::string> names;
  for (const auto& [name, config] : all) names.push_back(name);
  return names;  // std::map keeps byte order
}

PublicConfig* PublicProfiles::Conf(const std::string& name) {
  auto it = all.find(name);
  if (it == all.end() || !it->second) return nullptr;
  return &*it->second;
}

PublicConfig& PublicProfiles::Create(const std::string& name) {
  all[name] = PublicConfig{};
  return *all[name];
}

lib::errors::Result<PublicProfiles> DecodePublicProfiles(std::string_view text) {
  auto doc = ParseYAML(text);
  if (!doc.ok()) return doc.error();
  PublicProfiles out;
  Decoder d;
  d.Record(*doc, "configfile.PublicProfiles", [&](const std::string& key, const DocNode& v) {
    if (key == "current") return d.String(v, &out.current), true;
    if (key == "profiles") {
      d.Map(v, "configfile.PublicConfigMap", [&](const std::string& name, const DocNode& entry) {
        std::optional<PublicConfig>& slot = out.all[name];
        if (entry.IsNull()) {
          slot.reset();
          return;
        }
        slot = PublicConfig{};
        DecodeConfig(d, entry, *slot);
      });
      return true;
    }
    if (key == "services") {
      d.Map(v, "map[string]*configfile.PublicServiceRouting",
            [&](const std::string& name, const DocNode& entry) {
              std::optional<PublicServiceRouting>& slot = out.services[name];
              if (entry.IsNull()) {
                slot.reset();
                return;
              }
              slot = PublicServiceRouting{};
              d.Record(entry, "configfile.PublicServiceRouting",
                       [&](const std::string& field, const DocNode& value) {
                         if (field != "version") return false;
                         if (!value.IsNull()) {
                           std::string version;
                           d.String(value, &version);
                           slot->version = version;
                         }
                         return true;
                       });
            });
      return true;
    }
    return false;
  });
  if (auto err = d.Finish()) return err;
  return out;
}

lib::errors::Result<std::string> EncodePublicProfiles(const PublicProfiles& profiles) {
  Node root = Node::Mapping();
  if (!profiles.current.empty()) root.Add("current", Text(profiles.current));
  Node all = Node::Mapping();
  for (const auto& [name, config] : profiles.all) {
    all.Add(Text(name), config ? EncodeConfig(*config) : Node::Null());
  }
  root.Add("profiles", std::move(all));
  if (!profiles.services.empty()) {
    Node services = Node::Mapping();
    for (const auto& [name, routing] : profiles.services) {
      Node entry = Node::Mapping();
      if (routing && routing->version) entry.Add("version", Text(*routing->version));
      services.Add(Text(name), routing ? std::move(entry) : Node::Null());
    }
    root.Add("services", std::move(services));
  }
  return lib::yaml::Emit(root, 2);
}

}  // namespace tq::config
