#include "config/public_profiles.h"

#include <algorithm>

#include "config/profile_fields.h"
#include "lib/yaml/decoder.h"
#include "lib/yaml/emitter.h"

namespace tq::config {

using lib::yaml::Decoder;
using lib::yaml::DocNode;
using lib::yaml::ParseYAML;

namespace {

using lib::yaml::Node;

using K = ProfileField::Kind;

void DecodeConfig(Decoder& d, const DocNode& node, PublicConfig& config) {
  d.Record(node, "configfile.PublicConfig", [&](const std::string& key, const DocNode& v) {
    for (const ProfileField* f : PublicProfileFields()) {
      if (key != f->public_key) continue;
      if (f->kind == K::kText) {
        d.String(v, &(config.*f->public_text), f->public_type);
      } else if (f->kind == K::kFlag) {
        d.Bool(v, &(config.*f->public_flag));
      } else if (f->kind == K::kKey) {
        if (v.IsNull()) {
          (config.*f->public_account_key).reset();
        } else {
          auto parsed = KeyFromYAML(v);
          if (!parsed.ok()) {
            d.Abort(parsed.error());
          } else {
            config.*f->public_account_key = std::move(parsed).value();
          }
        }
      } else {
        DecodeS3(d, v, "configfile.PublicS3Config", config.s3);
      }
      return true;
    }
    return false;
  });
}

Node Text(const std::string& s) { return Node::CompatString(s); }

Node EncodeConfig(const PublicConfig& config) {
  Node m = Node::Mapping();
  for (const ProfileField* f : PublicProfileFields()) {
    if (f->kind == K::kText) {
      if (!(config.*f->public_text).empty()) m.Add(f->public_key, Text(config.*f->public_text));
    } else if (f->kind == K::kFlag) {
      if (config.*f->public_flag) m.Add(f->public_key, Node::Bool(true));
    } else if (f->kind == K::kKey) {
      if (config.*f->public_account_key) {
        m.Add(f->public_key, KeyToYAML(*(config.*f->public_account_key)));
      }
    } else if (!(config.s3 == PublicS3Config{})) {
      m.Add(f->public_key, EncodeS3(config.s3));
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
