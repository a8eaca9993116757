#include "components/install.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <climits>

#include "components/process.h"
#include "framework/clierrors.h"
#include "lib/errors/os_errors.h"
#include "lib/fs/copy_file.h"
#include "lib/fs/path.h"

namespace tq::components {
namespace {

using lib::errors::Error;
using lib::fs::FileSystem;
using lib::fs::Join;

constexpr lib::fs::FileMode kDirMode = 0755;

// Marks a failure of the release download itself, returned without the staging prefix.
class DownloadError final : public lib::errors::Node {
 public:
  explicit DownloadError(Error err) : Node(err.Text()), err_(std::move(err)) {}
  Error Unwrap() const override { return err_; }
  const Error& cause() const { return err_; }

 private:
  Error err_;
};

bool Exists(FileSystem& fs, const std::string& path) {
  auto info = fs.Stat(path);
  return info.ok() || !lib::errors::Is(info.error(), lib::errors::ErrNotExist());
}

bool IsDir(FileSystem& fs, const std::string& path) {
  auto info = fs.Stat(path);
  return info.ok() && info->IsDir();
}

// An exclusive advisory lock held for the lifetime of the object.
class UpdateLock {
 public:
  ~UpdateLock() {
    if (fd_ >= 0) {
      ::flock(fd_, LOCK_UN);
      ::close(fd_);
    }
  }

  // An error only when another process holds the lock; otherwise the update goes on, locked
  // or not.
  Error Acquire(const std::string& path, framework::Logger* logger) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      if (logger != nullptr) {
        logger->Debug("Unable to open the update lock file; updating without a lock",
                      {lib::errors::Field::NamedError(
                          "error", lib::errors::NewPathError("open", path, errno))});
      }
      return {};
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return {};
    const int saved = errno;
    ::close(fd_);
    fd_ = -1;
    if (saved == EWOULDBLOCK) {
      return lib::errors::Errorf("another tqp update is already running (lock file: %s)", path);
    }
    if (logger != nullptr) {
      logger->Debug("Unable to lock the update lock file; updating without a lock",
                    {lib::errors::Field::NamedError("error", lib::errors::NewErrnoError(saved))});
    }
    return {};
  }

 private:
  int fd_ = -1;
};

Error CopyDir(FileSystem& fs, const std::string& src, const std::string& dst) {
  if (Error err = fs.RemoveAll(dst))
    return lib::errors::Errorf("removing destination %s: %w", dst, err);
  auto info = fs.Stat(src);
  if (!info.ok()) return lib::errors::Errorf("stat source %s: %w", src, info.error());
  if (Error err = fs.MkdirAll(dst, info->mode & lib::fs::kModePerm)) {
    return lib::errors::Errorf("creating destination directory %s: %w", dst, err);
  }
  auto entries = fs.ReadDir(src);
  if (!entries.ok()) return lib::errors::Errorf("reading directory %s: %w", src, entries.error());
  for (const lib::fs::DirEntry& entry : *entries) {
    const std::string from = Join({src, entry.name});
    const std::string to = Join({dst, entry.name});
    if (entry.IsDir()) {
      if (Error err = CopyDir(fs, from, to)) return err;
    } else if (Error err = lib::fs::CopyFile(fs, from, to)) {
      return lib::errors::Errorf("copying file %s to %s: %w", from, to, err);
    }
  }
  return {};
}

Error FillStaging(FileSystem& fs, const std::string& install_dir, const std::string& staging) {
  for (const std::string& dir : {staging, Join({staging, "bin"}), Join({staging, ".install"})}) {
    if (Error err = fs.MkdirAll(dir, kDirMode)) {
      return lib::errors::Errorf("creating staging directory %s: %w", dir, err);
    }
  }
  const std::string logs = Join({install_dir, "logs"});
  if (fs.Stat(logs).ok()) {
    if (Error err = CopyDir(fs, logs, Join({staging, "logs"}))) return err;
  }
  for (const char* name : {"path.bash.inc", "completion.bash.inc", "shell-init.bash.inc",
                           "completion.zsh.inc", "shell-init.zsh.inc"}) {
    Error err = lib::fs::CopyFile(fs, Join({install_dir, name}), Join({staging, name}));
    if (err && !lib::errors::Is(err, lib::errors::ErrNotExist())) {
      return lib::errors::Errorf("copying %s to staging: %w", name, err);
    }
  }
  return {};
}

// Builds a fresh staging folder. A leftover one from an interrupted run is removed first,
// unless it holds the installation that a failed rollback preserved.
Error CreateStaging(FileSystem& fs, const std::string& install_dir, const std::string& staging) {
  const std::string preserved = Join({staging, ".install", ".backup"});
  if (Exists(fs, preserved)) {
    return lib::errors::Errorf(
        "staging folder %s holds a previous installation at %s; restore it with: mv %q %q, or "
        "remove the staging folder",
        staging, preserved, preserved, install_dir);
  }
  if (Error err = fs.RemoveAll(staging)) {
    return lib::errors::Errorf("removing leftover staging directory %s: %w", staging, err);
  }
  Error err = FillStaging(fs, install_dir, staging);
  if (err) fs.RemoveAll(staging);
  return err;
}

Error UpdateStaging(FileSystem& fs, const std::string& staging, const Fetcher& fetch,
                    const std::string& install_dir, const std::string& exec_path) {
  auto info = fs.Stat(exec_path);
  if (!info.ok()) return lib::errors::Errorf("getting binary file info: %w", info.error());
  const std::string prefix = install_dir + "/";
  if (exec_path.rfind(prefix, 0) != 0) {
    return lib::errors::Errorf(
        "computing relative binary path: %w",
        lib::errors::Errorf("Rel: can't make %s relative to %s", exec_path, install_dir));
  }
  const std::string target = Join({staging, exec_path.substr(prefix.size())});
  if (Error err = fetch(target, lib::fs::ModeToSys(info->mode & lib::fs::kModePerm))) {
    return lib::errors::Make<DownloadError>(err);
  }
  auto run = RunProgram(target, {"version"}, true);
  if (!run.ok()) {
    return lib::errors::Errorf("downloaded binary failed to run 'version': %w (output: %s)",
                               run.error(), "");
  }
  if (run->exit_code != 0) {
    return lib::errors::Errorf("downloaded binary failed to run 'version': %w (output: %s)",
                               lib::errors::New(run->output_status), run->output);
  }
  return {};
}

}  // namespace

lib::errors::Result<std::string> ExecPath() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n < 0) {
    return lib::errors::Errorf("resolving executable path: %w",
                               lib::errors::NewPathError("readlink", "/proc/self/exe", errno));
  }
  std::string path(buffer, static_cast<size_t>(n));
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) {
    return lib::errors::Errorf("evaluating symlinks for executable: %w",
                               lib::errors::NewPathError("lstat", path, errno));
  }
  return std::string(resolved);
}

lib::errors::Result<std::string> BinPath() {
  auto exec = ExecPath();
  if (!exec.ok()) return exec.error();
  return lib::fs::Dir(*exec);
}

std::string InstallDir(const std::string& exec_path) {
  return lib::fs::Dir(lib::fs::Dir(exec_path));
}

std::string StagingDir(const std::string& install_dir) {
  return Join({lib::fs::Dir(install_dir), lib::fs::Base(install_dir) + "-staging"});
}

std::string LockPath(const std::string& install_dir) { return StagingDir(install_dir) + ".lock"; }

bool Possible(FileSystem& fs, const std::string& exec_path) {
  return IsDir(fs, Join({InstallDir(exec_path), ".install"}));
}

Fetcher DownloadFetcher(const framework::Context& ctx, Artifact artifact, std::ostream& err,
                        bool progress) {
  return [ctx, artifact = std::move(artifact), &err, progress](const std::string& target,
                                                               mode_t mode) {
    return artifact.Download(ctx, target, mode, err, progress);
  };
}

Error PerformUpdate(const framework::Context& /*ctx*/, const UpdateParams& params) {
  FileSystem& fs = *params.fs;
  const std::string install_dir = InstallDir(params.exec_path);
  const std::string staging = StagingDir(install_dir);

  UpdateLock lock;
  if (Error err = lock.Acquire(LockPath(install_dir), params.logger)) return err;

  fs.RemoveAll(Join({install_dir, ".install", ".trash"}));

  if (Error err = CreateStaging(fs, install_dir, staging)) {
    return framework::AddToMessage(err, "error creating staging area");
  }
  if (Error err = UpdateStaging(fs, staging, params.fetch, install_dir, params.exec_path)) {
    fs.RemoveAll(staging);
    if (auto download = lib::errors::As<DownloadError>(err)) return download->cause();
    return framework::AddToMessage(err, "error updating staging area");
  }
  const std::string backup = Join({staging, ".install", ".backup"});
  if (Error err = fs.RemoveAll(backup)) {
    fs.RemoveAll(staging);
    return lib::errors::Errorf("error removing the old backup: %w", err);
  }
  if (Error err = fs.Rename(install_dir, backup)) {
    fs.RemoveAll(staging);
    return framework::AddToMessage(err, "error backing up the old installation");
  }
  if (Error err = fs.Rename(staging, install_dir)) {
    if (Error rollback = fs.Rename(backup, install_dir)) {
      return framework::AddToMessagef(
          err,
          "error updating installation from staging; automatic rollback also failed (%v). Your "
          "previous installation is preserved at %s, restore it with: mv %q %q",
          rollback, backup, backup, install_dir);
    }
    fs.RemoveAll(staging);
    return framework::AddToMessage(err, "error updating installation from staging");
  }
  fs.RemoveAll(Join({install_dir, ".install", ".backup", ".install", ".backup"}));
  return {};
}

Error Restore(FileSystem& fs, const std::string& exec_path) {
  const std::string install_dir = InstallDir(exec_path);
  const std::string backup = Join({install_dir, ".install", ".backup"});
  const std::string staging = StagingDir(install_dir);

  auto info = fs.Stat(backup);
  if (!info.ok()) {
    if (lib::errors::Is(info.error(), lib::errors::ErrNotExist())) {
      return framework::Newf("there is nothing to restore to. Has something been changed?");
    }
    return framework::WithMessagef(info.error(), "backup dir is malformed");
  }
  if (!info->IsDir() || !IsDir(fs, Join({backup, ".install"}))) {
    return framework::Newf("backup dir is malformed");
  }
  if (Error err = fs.RemoveAll(staging)) {
    return framework::WithMessagef(err, "error cleaning staging area");
  }
  if (Error err = fs.Rename(backup, staging)) {
    return framework::WithMessagef(err, "error creating staging area");
  }
  const std::string trash = Join({staging, ".install", ".trash"});
  if (Error err = fs.Rename(install_dir, trash)) {
    fs.Rename(staging, backup);
    return framework::WithMessagef(err, "error moving the current installation to trash");
  }
  if (Error err = fs.Rename(staging, install_dir)) {
    fs.Rename(trash, install_dir);
    fs.Rename(staging, backup);
    return framework::WithMessagef(
        err, "error moving staging area in place of the current installation");
  }
  return {};
}

}  // namespace tq::components
