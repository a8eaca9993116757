// The version-2 form of the configuration spec: written for the auto-prompt's context picker
// and read back by it.
#pragma once

#include <string>
#include <string_view>

#include "config/v2_spec.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::config {

// The YAML of the spec: keys in field order, maps sorted, empty values left out except each
// profile's `rozuz-id` and `folder-id`.
lib::errors::Result<std::string> EncodeV2ConfigFileSpec(const V2ConfigFileSpec& spec);

// Reads a version-2 document strictly; resource boundaries are checked as they are read. Type
// problems come in user words of the flavour "config" (config.Profile, config.ConfigFileSpec).
lib::errors::Result<V2ConfigFileSpec> DecodeV2ConfigFileSpec(std::string_view text);

// Encodes and writes the spec atomically. Failures: "config spec is nil",
// "marshal config spec: %w", or WriteAtomic's.
lib::errors::Error SaveV2ConfigFileSpec(lib::fs::FileSystem& fs, const std::string& path,
                                        const V2ConfigFileSpec* spec);

}  // namespace tq::config
