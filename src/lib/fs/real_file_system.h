// The operating system's file system.
#pragma once

#include "lib/fs/file_system.h"

namespace tq::lib::fs {

class RealFileSystem final : public FileSystem {
 public:
  Result<std::unique_ptr<File>> OpenFile(const std::string& path, int flags,
                                         FileMode perm) override;
  Result<FileInfo> Stat(const std::string& path) override;
  Result<FileInfo> Lstat(const std::string& path) override;
  Result<std::vector<DirEntry>> ReadDir(const std::string& path) override;
  Error Mkdir(const std::string& path, FileMode perm) override;
  Error Remove(const std::string& path) override;
  Error RemoveAll(const std::string& path) override;
  Error Rename(const std::string& from, const std::string& to) override;
  Error Chmod(const std::string& path, FileMode perm) override;
};

}  // namespace tq::lib::fs
