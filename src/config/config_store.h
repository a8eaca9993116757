// Reading and saving the stored configuration file for the profile commands, and the locked
// read-modify-write that keeps concurrent commands from losing each other's changes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "config/public_profiles.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::config {

// The stored record of the file; a missing file gives an empty record. User-facing failures:
// "config file '%s' open failed", "config file '%s' read failed", "config file '%s' parse
// failed" over the cause (the reader's messages in user words of the flavour "config").
lib::errors::Result<PublicProfiles> ReadPublicProfiles(lib::fs::FileSystem& fs,
                                                       const std::string& path);

using ConfigWriter = std::function<lib::errors::Error(const std::string& path, std::string_view)>;

// Encodes and writes the record. User-facing failures: "encoding config '%v' failed" and
// "could not load config from '%v'" over the cause.
lib::errors::Error SavePublicProfiles(const std::string& path, const PublicProfiles& profiles,
                                      const ConfigWriter& writer);

// The profile commands' writer: creates the folder (0700: the file holds credentials) and
// replaces the file atomically.
ConfigWriter AtomicConfigWriter(lib::fs::FileSystem& fs);

// Runs `body` holding the exclusive lock on "<path>.lock" (its folder created 0700 first) that
// every save of the configuration file takes, whatever its layout, after removing the
// temporaries that killed saves left behind. Not reentrant: `body` must not take it again.
lib::errors::Error WithConfigLock(lib::fs::FileSystem& fs, const std::string& path,
                                  const std::function<lib::errors::Error()>& body);

// Reads the file, lets `change` edit the record and saves it, holding an exclusive lock on
// "<path>.lock" throughout, so that concurrent updates are applied one after another. An error
// of `change` is returned and nothing is saved.
lib::errors::Error UpdatePublicProfiles(
    lib::fs::FileSystem& fs, const std::string& path,
    const std::function<lib::errors::Error(PublicProfiles&)>& change);

// Sets one property of a stored profile (created when missing) under the lock. Only the field
// the property names and the fields it clears are written back, so values that loading derives
// (the region's federation endpoint, say) do not enter the file.
lib::errors::Error SetProfilePropertyInFile(lib::fs::FileSystem& fs, const std::string& path,
                                            const std::string& profile, std::string_view property,
                                            std::string_view value);

}  // namespace tq::config
