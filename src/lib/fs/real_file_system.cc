#include "lib/fs/real_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "lib/errors/os_errors.h"
#include "lib/fs/path.h"

namespace tq::lib::fs {
namespace {

using errors::NewPathError;

FileInfo InfoFromStat(const std::string& path, const struct stat& st) {
  FileInfo info;
  info.name = Base(path);
  info.size = st.st_size;
  info.mode = ModeFromStat(st.st_mode);
  info.mod_time = gofmt::WallTime(std::chrono::seconds(st.st_mtim.tv_sec) +
                                  std::chrono::nanoseconds(st.st_mtim.tv_nsec));
  info.device = st.st_dev;
  info.inode = st.st_ino;
  return info;
}

template <typename F>
int RetryEintr(F f) {
  int r;
  do {
    r = f();
  } while (r < 0 && errno == EINTR);
  return r;
}

class RealFile final : public File {
 public:
  RealFile(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}
  ~RealFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  const std::string& Name() const override { return name_; }

  Result<size_t> Read(std::span<char> buf) override {
    if (fd_ < 0) return NewPathError("read", name_, errors::ErrClosed());
    ssize_t n;
    do {
      n = ::read(fd_, buf.data(), buf.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return NewPathError("read", name_, errno);
    return static_cast<size_t>(n);
  }

  Error Write(std::string_view data) override {
    if (fd_ < 0) return NewPathError("write", name_, errors::ErrClosed());
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return NewPathError("write", name_, errno);
      data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
  }

  Error Sync() override {
    if (fd_ < 0) return NewPathError("sync", name_, errors::ErrClosed());
    if (RetryEintr([&] { return ::fsync(fd_); }) < 0) return NewPathError("sync", name_, errno);
    return {};
  }

  Result<FileInfo> Stat() override {
    if (fd_ < 0) return NewPathError("stat", name_, errors::ErrClosed());
    struct stat st {};
    if (::fstat(fd_, &st) < 0) return NewPathError("stat", name_, errno);
    return InfoFromStat(name_, st);
  }

  Error Close() override {
    if (fd_ < 0) return NewPathError("close", name_, errors::ErrClosed());
    const int fd = fd_;
    fd_ = -1;
    // close(2) must not be retried on EINTR: the descriptor is gone either way.
    if (::close(fd) < 0 && errno != EINTR) return NewPathError("close", name_, errno);
    return {};
  }

 private:
  std::string name_;
  int fd_;
};

Error RemoveAllAt(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) < 0) {
    if (errno == ENOENT) return {};
    return NewPathError("lstat", path, errno);
  }
  if (S_ISDIR(st.st_mode)) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return NewPathError("openfdat", path, errno);
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
      std::string_view name = e->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    Error first;
    for (const std::string& name : names) {
      Error err = RemoveAllAt(path + "/" + name);
      if (err && !first) first = err;
    }
    if (::rmdir(path.c_str()) < 0 && errno != ENOENT) {
      return first ? first : NewPathError("unlinkat", path, errno);
    }
    return first;
  }
  if (::unlink(path.c_str()) < 0 && errno != ENOENT) return NewPathError("unlinkat", path, errno);
  return {};
}

}  // namespace

Result<std::unique_ptr<File>> RealFileSystem::OpenFile(const std::string& path, int flags,
                                                       FileMode perm) {
  const int fd =
      RetryEintr([&] { return ::open(path.c_str(), flags | O_CLOEXEC, ModeToSys(perm)); });
  if (fd < 0) return NewPathError("open", path, errno);
  return std::unique_ptr<File>(std::make_unique<RealFile>(path, fd));
}

Result<FileInfo> RealFileSystem::Stat(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) < 0) return NewPathError("stat", path, errno);
  return InfoFromStat(path, st);
}

Result<FileInfo> RealFileSystem::Lstat(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) < 0) return NewPathError("lstat", path, errno);
  return InfoFromStat(path, st);
}

Result<std::vector<DirEntry>> RealFileSystem::ReadDir(const std::string& path) {
  const int fd = RetryEintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return NewPathError("open", path, errno);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int e = errno;
    ::close(fd);
    return NewPathError("readdirent", path, e);
  }
  std::vector<DirEntry> entries;
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    DirEntry entry{std::string(name), 0};
    struct stat st {};
    switch (e->d_type) {
      case DT_DIR:
        entry.type = kModeDir;
        break;
      case DT_REG:
        break;
      case DT_LNK:
        entry.type = kModeSymlink;
        break;
      default:
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
          entry.type = ModeFromStat(st.st_mode) & kModeType;
        }
        break;
    }
    entries.push_back(std::move(entry));
  }
  const int read_errno = errno;
  ::closedir(dir);
  if (read_errno != 0) return NewPathError("readdirent", path, read_errno);
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

Error RealFileSystem::Mkdir(const std::string& path, FileMode perm) {
  if (RetryEintr([&] { return ::mkdir(path.c_str(), ModeToSys(perm)); }) < 0) {
    return NewPathError("mkdir", path, errno);
  }
  return {};
}

Error RealFileSystem::Remove(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return {};
  const int unlink_errno = errno;
  if (::rmdir(path.c_str()) == 0) return {};
  const int rmdir_errno = errno;
  // rmdir of a file says ENOTDIR: then the unlink error is the real one.
  return NewPathError("remove", path, rmdir_errno != ENOTDIR ? rmdir_errno : unlink_errno);
}

Error RealFileSystem::RemoveAll(const std::string& path) {
  if (path.empty()) return {};
  if (path == "." || path.ends_with("/.")) return NewPathError("RemoveAll", path, EINVAL);
  return RemoveAllAt(path);
}

Error RealFileSystem::Rename(const std::string& from, const std::string& to) {
  struct stat to_st {};
  if (::lstat(to.c_str(), &to_st) == 0 && S_ISDIR(to_st.st_mode)) {
    struct stat from_st {};
    if (::lstat(from.c_str(), &from_st) < 0) {
      return errors::NewLinkError("rename", from, to, errno);
    }
    if (from == to || from_st.st_dev != to_st.st_dev || from_st.st_ino != to_st.st_ino) {
      return errors::NewLinkError("rename", from, to, EEXIST);
    }
  }
  if (RetryEintr([&] { return ::rename(from.c_str(), to.c_str()); }) < 0) {
    return errors::NewLinkError("rename", from, to, errno);
  }
  return {};
}

Error RealFileSystem::Chmod(const std::string& path, FileMode perm) {
  if (RetryEintr([&] { return ::chmod(path.c_str(), ModeToSys(perm)); }) < 0) {
    return NewPathError("chmod", path, errno);
  }
  return {};
}

}  // namespace tq::lib::fs
