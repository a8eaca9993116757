// Copying one file to another.
#pragma once

#include <string>

#include "lib/fs/file_system.h"

namespace tq::lib::fs {

// Copies a regular file. Fails with "CopyFile: non-regular source file <base>
// (\"<mode>\")" for a folder or other special source, and likewise
// "...destination file..." for an existing special destination; a source and
// destination that are the same file (also through another path) succeed
// without copying. Other failures are the file system's errors, unwrapped.
Error CopyFile(FileSystem& fs, const std::string& src, const std::string& dst);

// Copies the bytes of `src` into `dst` in place: `dst` is created with the
// source's permission bits or truncated (keeping its own mode), flushed to
// stable storage and closed. A failed copy can leave `dst` partly written.
// The error is the first of copying, flushing and closing the destination.
Error CopyFileContents(FileSystem& fs, const std::string& src, const std::string& dst);

}  // namespace tq::lib::fs
