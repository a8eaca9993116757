// Release artifacts: where the release store keeps the executable of a version for a platform,
// and its download into a file, verified against the published checksum.
//
// Layout of the release store below the update source U (no trailing slash):
//   U/release/stable                             the latest version, as text
//   U/release/<version>/<os>/<arch>/<exe>        the executable (".exe" appended on windows)
//   U/release/<version>/<os>/<arch>/<exe>.sha256 its SHA-256: 64 hex digits, optionally
//                                                followed by blanks and a file name (the
//                                                output of sha256sum)
//   U/release/<version>/<os>/<arch>/tqp_<version>_<os>_<arch>.tar.gz (.zip on windows)
//                                                archive of the sister tool tqp
// The checksum always covers the executable itself, also when it arrives in an archive.
#pragma once

#include <sys/types.h>

#include <ostream>
#include <string>

#include "framework/context.h"
#include "lib/errors/result.h"

namespace tq::components {

struct Artifact {
  std::string url;           // the executable
  std::string archive_url;   // an archive holding it; empty for tq
  std::string executable;    // its file name in the release folder and in the archive
  std::string checksum_url;  // the executable's SHA-256

  // Writes the executable to `path` (created or truncated with `mode`) and checks it against
  // the published SHA-256. On a terminal (`progress`) a progress line is drawn on `err`,
  // otherwise one "Downloading update…" line is written there. A partly written file stays.
  lib::errors::Error Download(const framework::Context& ctx, const std::string& path, mode_t mode,
                              std::ostream& err, bool progress) const;
};

Artifact ForPlatform(const std::string& bin_name, const std::string& source,
                     const std::string& version, const std::string& os, const std::string& arch);

// Lower-case hex SHA-256 of the file at `path`.
lib::errors::Result<std::string> FileSHA256(const std::string& path);

}  // namespace tq::components
