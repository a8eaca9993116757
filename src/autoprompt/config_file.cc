#include "autoprompt/config_file.h"

#include <yaml-cpp/yaml.h>

#include "config/config_store.h"
#include "config/sister_file.h"
#include "config/v2_document.h"
#include "config/yaml_errors.h"
#include "lib/errors/os_errors.h"
#include "lib/gofmt/quote.h"
#include "lib/yaml/document.h"

namespace tq::autoprompt {
namespace {

using lib::errors::Error;
using lib::errors::Errorf;

// The top-level `version` when the file declares one as an integer. Read with the document
// reader, which bounds alias expansion (the file is the user's); the number is converted as
// yaml-cpp converts it.
std::optional<int64_t> PeekVersion(const std::string& text, bool* declared) {
  using Doc = lib::yaml::DocNode;
  *declared = false;
  lib::errors::Result<Doc> doc = lib::yaml::ParseYAML(text);
  if (!doc.ok() || doc->kind != Doc::Kind::kMapping) return std::nullopt;
  for (size_t i = 0; i < doc->MapSize(); ++i) {
    if (doc->Key(i).kind != Doc::Kind::kScalar || doc->Key(i).value != "version") continue;
    *declared = true;
    const Doc& value = doc->Value(i);
    if (value.kind != Doc::Kind::kScalar) return std::nullopt;
    try {
      return YAML::Node(value.value).as<int64_t>();
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string LoadedConfig::Current() const {
  switch (kind) {
    case OnDiskKind::kV1:
      return v1.config_map.current_profile;
    case OnDiskKind::kV2:
      return v2.current_profile;
    case OnDiskKind::kPublic:
      return pub.current;
  }
  return "";
}

std::vector<std::string> LoadedConfig::Profiles() const {
  std::vector<std::string> out;
  switch (kind) {
    case OnDiskKind::kV1:
      for (const auto& [n, p] : v1.config_map.profiles) out.push_back(n);
      break;
    case OnDiskKind::kV2:
      for (const auto& [n, p] : v2.profiles) out.push_back(n);
      break;
    case OnDiskKind::kPublic:
      out = pub.List();
      break;
  }
  return out;
}

bool LoadedConfig::Has(const std::string& name) const {
  switch (kind) {
    case OnDiskKind::kV1: {
      auto it = v1.config_map.profiles.find(name);
      return it != v1.config_map.profiles.end() && it->second != nullptr;
    }
    case OnDiskKind::kV2:
      return v2.profiles.count(name) != 0;
    case OnDiskKind::kPublic: {
      auto it = pub.all.find(name);
      return it != pub.all.end() && it->second.has_value();
    }
  }
  return false;
}

Scope LoadedConfig::ScopeOf(const std::string& name) const {
  Scope s;
  switch (kind) {
    case OnDiskKind::kV1: {
      auto it = v1.config_map.profiles.find(name);
      if (it != v1.config_map.profiles.end() && it->second) {
        s.rozuz_id = it->second->rozuz_id;
        s.folder_id = it->second->folder_id;
      }
      break;
    }
    case OnDiskKind::kV2: {
      auto it = v2.profiles.find(name);
      if (it != v2.profiles.end()) {
        s.rozuz_id = it->second.rozuz_id;
        s.folder_id = it->second.folder_id;
        s.organization_id = it->second.organization_id;
      }
      break;
    }
    case OnDiskKind::kPublic: {
      auto it = pub.all.find(name);
      if (it != pub.all.end() && it->second) {
        s.rozuz_id = it->second->rozuz_id;
        s.folder_id = it->second->folder_id;
        s.organization_id = it->second->organization_id;
      }
      break;
    }
  }
  return s;
}

lib::errors::Result<LoadedConfig> LoadConfig(lib::fs::FileSystem& fs, const std::string& path) {
  LoadedConfig loaded;
  auto st = fs.Stat(path);
  if (!st.ok()) {
    if (lib::errors::Is(st.error(), lib::errors::ErrNotExist())) return loaded;
    return Errorf("stat %s: %w", path, st.error());
  }
  auto text = fs.ReadFile(path);
  if (!text.ok()) return Errorf("read %s: %w", path, text.error());
  bool declared = false;
  std::optional<int64_t> version = PeekVersion(*text, &declared);
  if (!declared) {
    auto pub = config::DecodePublicProfiles(*text);
    if (!pub.ok())
      return Errorf("parse %s: %w", path, config::LegacyYAMLError(pub.error(), "config"));
    loaded.pub = std::move(pub).value();
    return loaded;
  }
  int64_t v = version.value_or(0);
  if (v == 0 || v == 1) {
    auto v1 = config::DecodePrivateVersionedConfigMap(*text);
    if (!v1.ok()) {
      return Errorf("parse %s as v1: %w", path, config::LegacyYAMLError(v1.error(), "legacy"));
    }
    loaded.kind = OnDiskKind::kV1;
    loaded.v1 = std::move(v1).value();
    return loaded;
  }
  if (v == 2) {
    auto v2 = config::DecodeV2ConfigFileSpec(*text);
    if (!v2.ok()) {
      return Errorf("parse %s as v2: %w", path, config::LegacyYAMLError(v2.error(), "config"));
    }
    loaded.kind = OnDiskKind::kV2;
    loaded.v2 = std::move(v2).value();
    return loaded;
  }
  return Errorf("%s: unsupported version %d", path, v);
}

Error SaveCurrentProfile(lib::fs::FileSystem& fs, const std::string& path,
                         const std::string& name) {
  auto loaded = LoadConfig(fs, path);
  if (!loaded.ok()) return Errorf("load config: %w", loaded.error());
  if (!loaded->Has(name)) return Errorf("profile %q not in config file", name);
  if (loaded->kind == OnDiskKind::kPublic) {
    return config::UpdatePublicProfiles(fs, path, [&name](config::PublicProfiles& p) -> Error {
      if (p.Conf(name) == nullptr) return Errorf("profile %q not in config file", name);
      p.current = name;
      return Error();
    });
  }
  // The versioned layouts are saved under the lock that every save of the file takes (their
  // temporaries are named alike), read again inside it so that no other save is undone.
  return config::WithConfigLock(fs, path, [&]() -> Error {
    auto locked = LoadConfig(fs, path);
    if (!locked.ok()) return Errorf("load config: %w", locked.error());
    if (!locked->Has(name)) return Errorf("profile %q not in config file", name);
    switch (locked->kind) {
      case OnDiskKind::kPublic: {
        config::PublicProfiles& p = locked->pub;
        p.current = name;
        return config::SavePublicProfiles(path, p, config::AtomicConfigWriter(fs));
      }
      case OnDiskKind::kV1:
        locked->v1.config_map.current_profile = name;
        return config::SavePrivateVersionedConfigMap(fs, path, &locked->v1);
      case OnDiskKind::kV2:
        locked->v2.current_profile = name;
        return config::SaveV2ConfigFileSpec(fs, path, &locked->v2);
    }
    return Errorf("unknown on-disk kind: %d", static_cast<int>(locked->kind));
  });
}

}  // namespace tq::autoprompt
