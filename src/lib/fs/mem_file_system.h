// A file system in memory, for tests: folders and regular files with modes,
// sizes, times and identities, the same errors as the real one, and no links
// and no permission checks. Relative paths are taken from "/". Safe for
// concurrent use; open files see later writes by other handles.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "lib/fs/file_system.h"

namespace tq::lib::fs {

class MemFileSystem final : public FileSystem {
 public:
  MemFileSystem();
  ~MemFileSystem() override;

  Result<std::unique_ptr<File>> OpenFile(const std::string& path, int flags,
                                         FileMode perm) override;
  Result<FileInfo> Stat(const std::string& path) override;
  Result<FileInfo> Lstat(const std::string& path) override { return Stat(path); }
  Result<std::vector<DirEntry>> ReadDir(const std::string& path) override;
  Error Mkdir(const std::string& path, FileMode perm) override;
  Error Remove(const std::string& path) override;
  Error RemoveAll(const std::string& path) override;
  Error Rename(const std::string& from, const std::string& to) override;
  Error Chmod(const std::string& path, FileMode perm) override;

  // Makes every later `op` ("open", "read", "write", "sync", "close",
  // "mkdir", "remove", "rename", "chmod") on `path` fail with `errno_value`,
  // until set again with 0. A path "dir/*" stands for every entry of dir.
  // Lets tests reach failure paths.
  void SetFailure(const std::string& op, const std::string& path, int errno_value);

  struct Node;
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tq::lib::fs
