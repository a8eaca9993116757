#include "lib/fs/file_system.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

#include "lib/errors/os_errors.h"

namespace tq::lib::fs {
namespace {

// "64 MiB", "16 KiB" or "100 bytes".
std::string SizeText(int64_t bytes) {
  if (bytes > 0 && bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes > 0 && bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// The cause under the read's path error; it Is ErrFileTooLarge.
class FileTooLargeError final : public errors::Node {
 public:
  explicit FileTooLargeError(int64_t max_bytes, std::string_view what = "file")
      : Node(std::string(what) + " is too large (over " + SizeText(max_bytes) + ")") {}
  bool Is(const Error& target) const override { return target == ErrFileTooLarge(); }
};

Error TooLarge(const std::string& path, int64_t max_bytes) {
  return errors::NewPathError("read", path, errors::Make<FileTooLargeError>(max_bytes));
}

Error InputTooLarge(const std::string& name, int64_t max_bytes) {
  return errors::NewPathError("read", name, errors::Make<FileTooLargeError>(max_bytes, "input"));
}

}  // namespace

const Error& ErrFileTooLarge() {
  static const Error* const kErr = new Error(errors::New("file is too large"));
  return *kErr;
}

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

Result<std::string> FileSystem::ReadFile(const std::string& path, int64_t max_bytes) {
  Result<std::unique_ptr<File>> file = Open(path);
  if (!file.ok()) return file.error();
  return ReadAll(**file, max_bytes);
}

Result<std::string> ReadAll(File& file, int64_t max_bytes) {
  const size_t limit = static_cast<size_t>(std::max<int64_t>(max_bytes, 0));
  std::string data;
  // A regular file says its size up front; devices and pipes say 0 and are
  // read until the bound.
  if (Result<FileInfo> info = file.Stat(); info.ok() && info->IsRegular() && info->size > 0) {
    if (static_cast<uint64_t>(info->size) > limit) return TooLarge(file.Name(), max_bytes);
    data.reserve(static_cast<size_t>(info->size));
  }
  char buf[64 * 1024];
  while (true) {
    // Never more than one byte past the bound.
    const size_t room = limit - std::min(limit, data.size()) + 1;
    Result<size_t> n = file.Read(std::span<char>(buf, std::min(sizeof buf, room)));
    if (!n.ok()) return n.error();
    if (*n == 0) break;
    data.append(buf, *n);
    if (data.size() > limit) return TooLarge(file.Name(), max_bytes);
  }
  return data;
}

Result<std::string> ReadStream(std::istream& in, const std::string& name, int64_t max_bytes) {
  const size_t limit = static_cast<size_t>(std::max<int64_t>(max_bytes, 0));
  std::string data;
  char buf[64 * 1024];
  while (in) {
    const size_t room = limit - std::min(limit, data.size()) + 1;
    in.read(buf, static_cast<std::streamsize>(std::min(sizeof buf, room)));
    data.append(buf, static_cast<size_t>(in.gcount()));
    if (data.size() > limit) return InputTooLarge(name, max_bytes);
  }
  return data;
}

Result<std::string> ReadFd(int fd, const std::string& name, int64_t max_bytes) {
  const size_t limit = static_cast<size_t>(std::max<int64_t>(max_bytes, 0));
  std::string data;
  char buf[64 * 1024];
  while (true) {
    const size_t room = limit - std::min(limit, data.size()) + 1;
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, room));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errors::NewPathError("read", name, errno);
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    if (data.size() > limit) return InputTooLarge(name, max_bytes);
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
