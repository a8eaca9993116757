// Unpacks one executable from a release archive of the sister tool: a ZIP archive or a
// gzip-compressed tar archive, read with libarchive.
#pragma once

#include <string>

#include "lib/errors/errors.h"

namespace tq::components {

// Copies the member named exactly `executable` (no folder part) of the archive file at
// `archive_path` into the open descriptor `out`. `zip` selects the format. Exactly one regular
// member of that name must exist; member checksums and the gzip trailer are verified.
lib::errors::Error ExtractExecutable(const std::string& archive_path, bool zip,
                                     const std::string& executable, int out);

}  // namespace tq::components
