#include "lib/fs/file_system.h"

#include <cerrno>

#include "lib/errors/os_errors.h"

namespace tq::lib::fs {

bool SameFile(const FileInfo& a, const FileInfo& b) {
  return a.device == b.device && a.inode == b.inode;
}

Error FileSystem::MkdirAll(const std::string& path, FileMode perm) {
  Result<FileInfo> info = Stat(path);
  if (info.ok()) {
    if (info->IsDir()) return {};
    return errors::NewPathError("mkdir", path, ENOTDIR);
  }
  size_t i = path.size();
  while (i > 0 && path[i - 1] == '/') --i;  // trailing slashes
  size_t j = i;
  while (j > 0 && path[j - 1] != '/') --j;  // the last element
  if (j > 1) {
    if (Error err = MkdirAll(path.substr(0, j - 1), perm)) return err;
  }
  if (Error err = Mkdir(path, perm)) {
    // "foo/." and a folder made meanwhile are fine.
    Result<FileInfo> again = Lstat(path);
    if (again.ok() && again->IsDir()) return {};
    return err;
  }
  return {};
}

Result<std::string> FileSystem::ReadFile(const std::string& path) {
  Result<std::unique_ptr<File>> file = Open(path);
  if (!file.ok()) return file.error();
  std::string data;
  char buf[64 * 1024];
  while (true) {
    Result<size_t> n = (*file)->Read(buf);
    if (!n.ok()) return n.error();
    if (*n == 0) break;
    data.append(buf, *n);
  }
  return data;
}

Error FileSystem::WriteFile(const std::string& path, std::string_view data, FileMode perm) {
  Result<std::unique_ptr<File>> file = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, perm);
  if (!file.ok()) return file.error();
  Error err = (*file)->Write(data);
  Error close_err = (*file)->Close();
  return err ? err : close_err;
}

}  // namespace tq::lib::fs
