// Replacing a user-state file as a whole: readers see the old file or the new one, never a
// mix, and a failed write leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>

#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::config {

// Writes `data` to "<base>.tmp-<9 digits>" beside `path` (created exclusively, mode 0600,
// flushed to disk), then renames it over `path`. Failures, after which the temporary is gone:
// "write <path>.tmp: %w" (no temporary), "write <tmp>: %w", "close <tmp>: %w",
// "rename <tmp> <arrow> <path>: %w".
lib::errors::Error WriteAtomic(lib::fs::FileSystem& fs, const std::string& path,
                               std::string_view data, std::string_view arrow);

// Removes the temporaries that WriteAtomic of `path` left behind when its process was killed
// (each a full copy of the file, secrets included): the regular files named "<base>.tmp-<9
// digits>" beside `path`. Links and other kinds of entries are left alone and never followed.
// Call it only while holding the lock that every writer of `path` takes, or it may remove the
// temporary of a write in progress. Best effort: failures are ignored.
void RemoveStaleTemps(lib::fs::FileSystem& fs, const std::string& path);

}  // namespace tq::config
