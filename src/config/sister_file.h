// Reading and writing the sister tool's configuration file (the older layout).
#pragma once

#include <string>
#include <string_view>

#include "config/sister_config.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::config {

// Decodes the file strictly (YAMLTypeErrors name the records as configfile.<T> and the tree's
// types as endpointconfig.<T>; pass them through LegacyYAMLError). Whatever `version` says;
// choosing the layout by version is the caller's. Empty input gives an empty map.
lib::errors::Result<VersionedConfigMap> DecodePrivateVersionedConfigMap(std::string_view text);

// Reads and decodes the file at `path`; a missing file gives an empty map. Other failures are
// the file system's and the decoder's, unwrapped.
lib::errors::Result<VersionedConfigMap> LoadPrivateVersionedConfigMap(lib::fs::FileSystem& fs,
                                                                      const std::string& path);

// The YAML text of the map: keys in record order, map entries sorted, empty values left out
// where the layout allows it.
lib::errors::Result<std::string> EncodePrivateVersionedConfigMap(const VersionedConfigMap& map);

// Replaces the file at `path` atomically. Failures: "config-map is nil" (no map),
// "marshal config-map: %w", and WriteAtomic's, whose rename message joins the names with "→".
lib::errors::Error SavePrivateVersionedConfigMap(lib::fs::FileSystem& fs, const std::string& path,
                                                 const VersionedConfigMap* map);

}  // namespace tq::config
