// The update check: asks the release store for the latest version, compares it with the running
// one and names the artifact to install. Every check that runs records its start time in
// ".last_update_check.json" of the configuration folder; an unforced check skips itself while
// that time is less than 24 hours old.
#pragma once

#include <functional>
#include <string>

#include "components/release.h"
#include "framework/context.h"
#include "framework/logger.h"
#include "lib/clock/time.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"
#include "lib/semver/semver.h"

namespace tq::components {

inline constexpr char kCacheFile[] = ".last_update_check.json";

struct Cache {
  // When the last check started; the zero time when unknown.
  lib::clock::WallTime check_timestamp{lib::clock::Time().Wall()};

  // True when the cache time plus 24 hours is strictly before `now`.
  bool ShouldCheckVersion(lib::clock::WallTime now) const;
  void Put(lib::clock::WallTime t) { check_timestamp = t; }
  // Writes the file (mode 0600); failures are logged at debug level only.
  void Save(framework::Logger* logger, lib::fs::FileSystem& fs,
            const std::string& path = kCacheFile) const;
};

// The cache from the file; the zero Cache on any failure (logged at debug level).
Cache ReadCache(framework::Logger* logger, lib::fs::FileSystem& fs,
                const std::string& path = kCacheFile);

// The JSON form: {"check-timestamp":"2026-12-17T21:00:00Z"}.
std::string MarshalCache(const Cache& cache);
lib::errors::Result<Cache> UnmarshalCache(const std::string& text);

struct CheckResult {
  bool need_update = false;
  Artifact artifact;
};

struct CheckParams {
  framework::Logger* logger = nullptr;
  lib::fs::FileSystem* fs = nullptr;
  // The cache file: kCacheFile in the configuration folder.
  std::string cache_path = kCacheFile;
  std::string bin_name;
  std::string update_source;
  // Empty: the latest.
  std::string target_version;
  lib::semver::Version current;
  std::function<lib::clock::WallTime()> now;
  bool force = false;
  // The platform words of the release path.
  std::string os;
  std::string arch;
};

lib::errors::Result<CheckResult> PerformCheck(const framework::Context& ctx,
                                              const CheckParams& params);

// The latest version that the release store names at "<source>/release/stable".
lib::errors::Result<lib::semver::Version> DoPerformCheck(const framework::Context& ctx,
                                                         const std::string& update_source);

}  // namespace tq::components
