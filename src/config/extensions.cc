#include "config/extensions.h"

namespace tq::config {

using lib::yaml::DocNode;

using lib::yaml::Decoder;

using lib::errors::Errorf;

lib::errors::Error V2ExtensionRegistry::Register(
    const std::string& name, std::type_index type, const std::string& type_name,
    std::function<std::unique_ptr<ExtensionConfig>()> make) {
  if (entries_.count(name)) return Errorf("extension '%s' already registered", name);
  for (const auto& [other, entry] : entries_) {
    if (entry.type == type) {
      return Errorf(
          "type '%v' already registered with name '%s'. Plz use type aliases to register same "
          "types",
          type_name, other);
    }
  }
  entries_.emplace(name, Entry{type, type_name, std::move(make)});
  return {};
}

lib::errors::Result<std::shared_ptr<ExtensionConfig>> V2ExtensionRegistry::CreateExtensionInstance(
    const std::string& name) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return Errorf("extension named '%s' not registered", name);
  return std::shared_ptr<ExtensionConfig>(it->second.make());
}

const V2ExtensionRegistry& DefaultExtensionRegistry() {
  static const V2ExtensionRegistry* registry = new V2ExtensionRegistry();
  return *registry;
}

lib::errors::Result<V2ExtensionMap> ParseV2Extensions(
    const std::map<std::string, DocNode>& extensions, const V2ExtensionRegistry* registry) {
  V2ExtensionMap out;
  const V2ExtensionRegistry& r = registry != nullptr ? *registry : DefaultExtensionRegistry();
  for (const auto& [name, value] : extensions) {
    auto instance = r.CreateExtensionInstance(name);
    if (!instance.ok()) return instance.error();
    Decoder decoder;
    (*instance)->Decode(decoder, value);
    if (auto err = decoder.Finish()) {
      return Errorf("failed to deserialize config extension '%s': %w", name, err);
    }
    const ExtensionConfig& record = **instance;
    out.records_[std::type_index(typeid(record))] = *instance;
  }
  return out;
}

}  // namespace tq::config
