// Writing files that hold user state so that a reader sees the old content or
// the new one, never a mix, and a failure leaves the old file untouched.
#pragma once

#include <string>
#include <string_view>

#include "lib/fs/file_system.h"

namespace tq::lib::fs {

// Writes `data` to a new temporary file in the folder of `path` (a hidden
// name derived from the base name, created exclusively), sets its mode to
// exactly `perm` (0600 for secrets; the umask does not apply), flushes it to
// stable storage and renames it over `path`, then flushes the folder. On any
// failure the temporary file is removed and the error is returned; `path` is
// then unchanged. A symbolic link at `path` is replaced, not followed.
Error WriteFileAtomic(FileSystem& fs, const std::string& path, std::string_view data,
                      FileMode perm);

// Removes the temporaries that WriteFileAtomic of `path` left behind when its process was
// killed (each a full copy of the file, secrets included): the regular files named
// ".<base>.tmp<digits>" beside `path`. Links and other kinds of entries are left alone and never
// followed. Call it only while holding a lock that every writer of `path` takes, or it may
// remove the temporary of a write in progress. Best effort: failures are ignored.
void RemoveStaleAtomicTemps(FileSystem& fs, const std::string& path);

}  // namespace tq::lib::fs
