// The file-system interface through which the program reaches files, with a
// real implementation (real_file_system.h) and an in-memory one for tests
// (mem_file_system.h). Failures are Go-style path errors (errors/os_errors.h):
// "open /x: no such file or directory", matching ErrNotExist and friends.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/result.h"
#include "lib/fs/file_mode.h"
#include "lib/gofmt/time_format.h"

namespace tq::lib::fs {

using errors::Error;
using errors::Result;

struct FileInfo {
  std::string name;  // the last element of the path
  int64_t size = 0;
  FileMode mode = 0;
  gofmt::WallTime mod_time;
  uint64_t device = 0;  // with inode: the file's identity
  uint64_t inode = 0;

  bool IsDir() const { return (mode & kModeDir) != 0; }
  bool IsRegular() const { return (mode & kModeType) == 0; }
};

// True when both describe the same file (same device and inode).
bool SameFile(const FileInfo& a, const FileInfo& b);

// The most that a file read whole may hold unless its reader asks for another
// bound: far above any configuration, key, metadata, request or cache file
// (and above the largest message a call may carry), small enough that a
// device, a pipe or a link to one that never ends cannot exhaust memory.
inline constexpr int64_t kMaxReadFileBytes = int64_t{64} << 20;

// The sentinel for Is of a read stopped by its size bound.
const Error& ErrFileTooLarge();

struct DirEntry {
  std::string name;
  FileMode type = 0;  // the type bits of the mode
  bool IsDir() const { return (type & kModeDir) != 0; }
};

// An open file. Destroying it closes it (a failure to close is then lost;
// call Close to see it). Errors name the operation and the file:
// "write /x: no space left on device"; use after Close gives ErrClosed.
class File {
 public:
  virtual ~File() = default;
  virtual const std::string& Name() const = 0;
  // Up to buf.size() bytes; 0 at the end of the file.
  virtual Result<size_t> Read(std::span<char> buf) = 0;
  // Writes all of `data`.
  virtual Error Write(std::string_view data) = 0;
  // Flushes the file's data to stable storage.
  virtual Error Sync() = 0;
  virtual Result<FileInfo> Stat() = 0;
  virtual Error Close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens with open(2) flags (O_RDONLY, O_WRONLY, O_RDWR, O_CREAT, O_TRUNC,
  // O_APPEND, O_EXCL); `perm` is the mode of a file created (before umask on
  // the real file system). Opening only for reading never waits: a FIFO
  // without a writer opens at once and reads as empty.
  virtual Result<std::unique_ptr<File>> OpenFile(const std::string& path, int flags,
                                                 FileMode perm) = 0;
  // Follows symbolic links; Lstat does not.
  virtual Result<FileInfo> Stat(const std::string& path) = 0;
  virtual Result<FileInfo> Lstat(const std::string& path) = 0;
  // The entries of a folder sorted by name, without "." and "..".
  virtual Result<std::vector<DirEntry>> ReadDir(const std::string& path) = 0;
  virtual Error Mkdir(const std::string& path, FileMode perm) = 0;
  // Removes a file or an empty folder.
  virtual Error Remove(const std::string& path) = 0;
  // Removes `path` and everything below it; a missing path is no error.
  virtual Error RemoveAll(const std::string& path) = 0;
  // Moves `from` to `to`, replacing a file at `to` (not a folder).
  virtual Error Rename(const std::string& from, const std::string& to) = 0;
  virtual Error Chmod(const std::string& path, FileMode perm) = 0;

  // Creates the folder and any missing parents; an existing folder is no
  // error, an existing non-folder is "mkdir <path>: not a directory".
  virtual Error MkdirAll(const std::string& path, FileMode perm);

  Result<std::unique_ptr<File>> Open(const std::string& path) {
    return OpenFile(path, O_RDONLY, 0);
  }
  // The whole content of a file, which may hold at most `max_bytes`: more
  // fails with "read <path>: file is too large (over 64 MiB)" (ErrFileTooLarge).
  Result<std::string> ReadFile(const std::string& path, int64_t max_bytes = kMaxReadFileBytes);
  // Writes a file in place (created with `perm`, truncated when present).
  // For files that hold user state use WriteFileAtomic instead.
  Error WriteFile(const std::string& path, std::string_view data, FileMode perm);
};

// The rest of an open file up to its end, for readers that open the file
// themselves; the bound and its error are those of ReadFile.
Result<std::string> ReadAll(File& file, int64_t max_bytes = kMaxReadFileBytes);

// The rest of a stream read whole (standard input, a child's output) under
// the same kind of bound: more fails with "read <name>: input is too large
// (over 64 MiB)" (ErrFileTooLarge). A stream that fails midway is left to the
// caller to see (in.bad()).
Result<std::string> ReadStream(std::istream& in, const std::string& name,
                               int64_t max_bytes = kMaxReadFileBytes);
// The same for a file descriptor (a pipe); read errors other than EINTR fail
// with "read <name>: <reason>".
Result<std::string> ReadFd(int fd, const std::string& name, int64_t max_bytes = kMaxReadFileBytes);

}  // namespace tq::lib::fs
