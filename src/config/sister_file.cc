#include "config/sister_file.h"

#include "config/write_atomic.h"
#include "endpointtree/yaml_form.h"
#include "lib/errors/os_errors.h"
#include "lib/yaml/decoder.h"
#include "lib/yaml/emitter.h"

namespace tq::config {

using lib::yaml::Decoder;
using lib::yaml::DocNode;
using lib::yaml::DocToYaml;
using lib::yaml::ParseYAML;

namespace {

namespace errs = lib::errors;
using lib::yaml::Node;

Node Text(const std::string& s) { return Node::CompatString(s); }
Node Int(int64_t v) { return Node::Plain(std::to_string(v)); }

void OptionalInt(Decoder& d, const DocNode& v, std::optional<int64_t>& out) {
  if (v.IsNull()) {
    out.reset();
    return;
  }
  int64_t value = 0;
  d.Int(v, &value);
  out = value;
}

void AccountKey(Decoder& d, const DocNode& v, std::optional<AuthorizedKey>& out) {
  if (v.IsNull()) {
    out.reset();
    return;
  }
  auto key = KeyFromYAML(v);
  if (!key.ok()) return d.Abort(key.error());
  out = std::move(key).value();
}

void DecodeProfile(Decoder& d, const DocNode& node, PrivateProfile& p) {
  d.Record(node, "configfile.PrivateProfileYAML", [&](const std::string& k, const DocNode& v) {
    if (k == "resource-boundaries") {
      auto boundaries = DecodeResourceBoundaries(v);
      if (!boundaries.ok()) return d.Abort(boundaries.error()), true;
      p.resource_boundaries = std::move(boundaries).value();
      return true;
    }
    if (k == "user") return d.String(v, &p.user), true;
    if (k == "impersonate_service_account_id") {
      return d.String(v, &p.impersonate_service_account_id), true;
    }
    if (k == "environment") return d.String(v, &p.environment), true;
    if (k == "auth-method") return d.String(v, &p.auth_method), true;
    if (k == "rozuz-id") return d.String(v, &p.rozuz_id), true;
    if (k == "folder-id") return d.String(v, &p.folder_id), true;
    if (k == "format") return d.String(v, &p.output_format, "format.Format"), true;
    if (k == "extensions") {
      d.Map(v, "map[string]interface {}",
            [&](const std::string& name, const DocNode& x) { p.extensions[name] = x; });
      return true;
    }
    return false;
  });
}

void DecodeUser(Decoder& d, const DocNode& node, PrivateUser& u) {
  d.Record(node, "configfile.PrivateUser", [&](const std::string& k, const DocNode& v) {
    if (k == "token") return d.String(v, &u.oauth_token), true;
    if (k == "service-account-key") return AccountKey(d, v, u.service_account_key), true;
    if (k == "user-account-key") return AccountKey(d, v, u.user_account_key), true;
    if (k == "iam-token") return d.String(v, &u.iam_token), true;
    if (k == "federation-id") return d.String(v, &u.federation_id), true;
    if (k == "userpool-id") return d.String(v, &u.userpool_id), true;
    if (k == "subject-id") return d.String(v, &u.subject_id), true;
    if (k == "username") return d.String(v, &u.username), true;
    if (k == "fed-auth-browser-skip") return d.Bool(v, &u.fed_auth_browser_skip), true;
    return false;
  });
}

void DecodeEnvironment(Decoder& d, const DocNode& node, PrivateEnvironment& e) {
  d.Record(node, "configfile.PrivateEnvironment", [&](const std::string& k, const DocNode& v) {
    if (k == "based-on") return d.String(v, &e.based_on), true;
    if (k == "federation-endpoint") return d.String(v, &e.federation_endpoint), true;
    if (k == "endpointsv2") return endpointtree::DecodeEndpoints(d, v, e.endpoints_v2), true;
    return endpointtree::DecodeRootField(d, k, v, e.endpoints);
  });
}

// A map of records whose null entries stay null.
template <typename T, typename DecodeFn>
void DecodeEntries(Decoder& d, const DocNode& node, std::string_view type,
                   std::map<std::string, std::shared_ptr<T>>& out, DecodeFn decode) {
  d.Map(node, type, [&](const std::string& name, const DocNode& entry) {
    std::shared_ptr<T>& slot = out[name];
    if (entry.IsNull()) {
      slot.reset();
      return;
    }
    slot = std::make_shared<T>();
    decode(d, entry, *slot);
  });
}

Node EncodeProfile(const PrivateProfile& p) {
  Node m = Node::Mapping();
  if (!p.resource_boundaries.empty()) {
    Node seq = Node::Sequence();
    for (const ResourceBoundary& b : p.resource_boundaries) seq.Append(BoundaryToYaml(b));
    m.Add("resource-boundaries", std::move(seq));
  }
  if (!p.user.empty()) m.Add("user", Text(p.user));
  if (!p.impersonate_service_account_id.empty()) {
    m.Add("impersonate_service_account_id", Text(p.impersonate_service_account_id));
  }
  if (!p.environment.empty()) m.Add("environment", Text(p.environment));
  if (!p.auth_method.empty()) m.Add("auth-method", Text(p.auth_method));
  m.Add("rozuz-id", Text(p.rozuz_id));
  m.Add("folder-id", Text(p.folder_id));
  if (!p.output_format.empty()) m.Add("format", Text(p.output_format));
  if (!p.extensions.empty()) {
    Node ext = Node::Mapping();
    for (const auto& [name, value] : p.extensions) ext.Add(Text(name), DocToYaml(value));
    m.Add("extensions", std::move(ext));
  }
  return m;
}

Node EncodeUser(const PrivateUser& u) {
  Node m = Node::Mapping();
  auto text = [&](const char* key, const std::string& value) {
    if (!value.empty()) m.Add(key, Text(value));
  };
  text("token", u.oauth_token);
  if (u.service_account_key) m.Add("service-account-key", KeyToYAML(*u.service_account_key));
  if (u.user_account_key) m.Add("user-account-key", KeyToYAML(*u.user_account_key));
  text("iam-token", u.iam_token);
  text("federation-id", u.federation_id);
  text("userpool-id", u.userpool_id);
  text("subject-id", u.subject_id);
  text("username", u.username);
  if (u.fed_auth_browser_skip) m.Add("fed-auth-browser-skip", Node::Bool(true));
  return m;
}

Node EncodeEnvironment(const PrivateEnvironment& e) {
  Node m = Node::Mapping();
  if (!e.based_on.empty()) m.Add("based-on", Text(e.based_on));
  if (!e.federation_endpoint.empty()) m.Add("federation-endpoint", Text(e.federation_endpoint));
  endpointtree::AppendRootFields(e.endpoints, m);
  if (!e.endpoints_v2.Empty()) m.Add("endpointsv2", endpointtree::EncodeEndpoints(e.endpoints_v2));
  return m;
}

template <typename T, typename EncodeFn>
Node EncodeEntries(const std::map<std::string, std::shared_ptr<T>>& entries, EncodeFn encode) {
  Node m = Node::Mapping();
  for (const auto& [name, value] : entries)
    m.Add(Text(name), value ? encode(*value) : Node::Null());
  return m;
}

}  // namespace

errs::Result<VersionedConfigMap> DecodePrivateVersionedConfigMap(std::string_view text) {
  auto doc = ParseYAML(text);
  if (!doc.ok()) return doc.error();
  VersionedConfigMap out;
  ConfigMap& c = out.config_map;
  Decoder d;
  d.Record(*doc, "configfile.VersionedConfigMap", [&](const std::string& k, const DocNode& v) {
    if (k == "version") return d.Int(v, &out.version), true;
    if (k == "current-profile") return d.String(v, &c.current_profile), true;
    if (k == "keep-log-files") return d.Int(v, &c.keep_log_files), true;
    if (k == "keep-log-days") return d.Int(v, &c.keep_log_days), true;
    if (k == "profiles") {
      DecodeEntries(d, v, "map[string]*configfile.PrivateProfile", c.profiles, DecodeProfile);
      return true;
    }
    if (k == "users") {
      DecodeEntries(d, v, "map[string]*configfile.PrivateUser", c.users, DecodeUser);
      return true;
    }
    if (k == "environments") {
      DecodeEntries(d, v, "map[string]*configfile.PrivateEnvironment", c.environments,
                    DecodeEnvironment);
      return true;
    }
    if (k == "default-syntax") return OptionalInt(d, v, c.default_syntax), true;
    if (k == "cli-auto-prompt") {
      if (v.IsNull()) return c.cli_auto_prompt.reset(), true;
      std::string value;
      d.String(v, &value);
      c.cli_auto_prompt = value;
      return true;
    }
    if (k == "services") {
      d.Map(v, "map[string]configfile.PrivateServiceRouting",
            [&](const std::string& name, const DocNode& entry) {
              PrivateServiceRouting& routing = c.services[name];
              routing = {};
              d.Record(entry, "configfile.PrivateServiceRouting",
                       [&](const std::string& field, const DocNode& x) {
                         if (field == "syntax") return OptionalInt(d, x, routing.syntax), true;
                         if (field == "version") return OptionalInt(d, x, routing.version), true;
                         return false;
                       });
            });
      return true;
    }
    return false;
  });
  if (auto err = d.Finish()) return err;
  return out;
}

errs::Result<VersionedConfigMap> LoadPrivateVersionedConfigMap(lib::fs::FileSystem& fs,
                                                               const std::string& path) {
  auto text = fs.ReadFile(path);
  if (!text.ok()) {
    if (errs::Is(text.error(), errs::ErrNotExist())) return VersionedConfigMap{};
    return text.error();
  }
  return DecodePrivateVersionedConfigMap(*text);
}

errs::Result<std::string> EncodePrivateVersionedConfigMap(const VersionedConfigMap& map) {
  const ConfigMap& c = map.config_map;
  Node root = Node::Mapping();
  if (map.version != 0) root.Add("version", Int(map.version));
  if (!c.current_profile.empty()) root.Add("current-profile", Text(c.current_profile));
  root.Add("keep-log-files", Int(c.keep_log_files));
  root.Add("keep-log-days", Int(c.keep_log_days));
  if (!c.profiles.empty()) root.Add("profiles", EncodeEntries(c.profiles, EncodeProfile));
  if (!c.users.empty()) root.Add("users", EncodeEntries(c.users, EncodeUser));
  root.Add("environments", EncodeEntries(c.environments, EncodeEnvironment));
  if (c.default_syntax) root.Add("default-syntax", Int(*c.default_syntax));
  if (c.cli_auto_prompt) root.Add("cli-auto-prompt", Text(*c.cli_auto_prompt));
  if (!c.services.empty()) {
    Node services = Node::Mapping();
    for (const auto& [name, routing] : c.services) {
      Node entry = Node::Mapping();
      if (routing.syntax) entry.Add("syntax", Int(*routing.syntax));
      if (routing.version) entry.Add("version", Int(*routing.version));
      services.Add(Text(name), std::move(entry));
    }
    root.Add("services", std::move(services));
  }
  // The writer's default indentation.
  return lib::yaml::Emit(root, 0);
}

errs::Error SavePrivateVersionedConfigMap(lib::fs::FileSystem& fs, const std::string& path,
                                          const VersionedConfigMap* map) {
  if (map == nullptr) return errs::New("config-map is nil");
  auto text = EncodePrivateVersionedConfigMap(*map);
  if (!text.ok()) return errs::Errorf("marshal config-map: %w", text.error());
  return WriteAtomic(fs, path, *text, "→");
}

}  // namespace tq::config
