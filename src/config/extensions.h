// Named blocks of profile settings that components may register a record type for.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "lib/errors/result.h"
#include "lib/yaml/decoder.h"
#include "lib/yaml/document.h"

namespace tq::config {

// The record an extension's settings are read into. Decode reads strictly, reporting through
// the decoder (unknown keys are errors).
class ExtensionConfig {
 public:
  virtual ~ExtensionConfig() = default;
  virtual void Decode(lib::yaml::Decoder& decoder, const lib::yaml::DocNode& node) = 0;
};

class V2ExtensionRegistry {
 public:
  // Binds a name to a record type. Failures: "extension '%s' already registered" and
  // "type '%v' already registered with name '%s'. Plz use type aliases to register same types".
  template <typename T>
  lib::errors::Error Register(const std::string& name, const std::string& type_name) {
    return Register(name, std::type_index(typeid(T)), type_name,
                    [] { return std::make_unique<T>(); });
  }

  // A new record of the type registered under `name`; "extension named '%s' not registered".
  lib::errors::Result<std::shared_ptr<ExtensionConfig>> CreateExtensionInstance(
      const std::string& name) const;

 private:
  struct Entry {
    std::type_index type;
    std::string type_name;
    std::function<std::unique_ptr<ExtensionConfig>()> make;
  };
  lib::errors::Error Register(const std::string& name, std::type_index type,
                              const std::string& type_name,
                              std::function<std::unique_ptr<ExtensionConfig>()> make);
  std::map<std::string, Entry> entries_;
};

// The registry the container uses when it is given none: empty, so any extension is refused.
const V2ExtensionRegistry& DefaultExtensionRegistry();

// The records read from a profile's extensions, one per record type.
class V2ExtensionMap {
 public:
  template <typename T>
  const T* Get() const {
    auto it = records_.find(std::type_index(typeid(T)));
    return it == records_.end() ? nullptr : static_cast<const T*>(it->second.get());
  }
  bool empty() const { return records_.empty(); }

 private:
  friend lib::errors::Result<V2ExtensionMap> ParseV2Extensions(
      const std::map<std::string, lib::yaml::DocNode>&, const V2ExtensionRegistry*);
  std::map<std::type_index, std::shared_ptr<ExtensionConfig>> records_;
};

// Reads every extension block of a profile (no registry: an empty one). Failures: the
// registry's, and "failed to deserialize config extension '%s': %w".
lib::errors::Result<V2ExtensionMap> ParseV2Extensions(
    const std::map<std::string, lib::yaml::DocNode>& extensions,
    const V2ExtensionRegistry* registry);

}  // namespace tq::config
