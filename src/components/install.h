// The installed copy of the program on disk: whether the running executable belongs to an
// installation, its replacement by a new release through a staging folder (one rename, the old
// folder kept as the backup, rolled back when the swap fails), and the restore of the backup.
//
// Layout around an installation folder I (the executable is I/bin/<name>):
//   I/.install          marker: only a folder holding it is an installation
//   I/.install/.backup  the previous installation, one generation
//   I/.install/.trash   the installation a restore replaced
//   <I>-staging         the staging folder, beside I, while an update or restore runs
//   <I>-staging.lock    the update lock, kept on disk
#pragma once

#include <sys/types.h>

#include <functional>
#include <ostream>
#include <string>

#include "components/release.h"
#include "framework/context.h"
#include "framework/logger.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::components {

// The running executable with links resolved.
lib::errors::Result<std::string> ExecPath();
// The folder of ExecPath.
lib::errors::Result<std::string> BinPath();
// The folder two levels above `exec_path`.
std::string InstallDir(const std::string& exec_path);
std::string StagingDir(const std::string& install_dir);
std::string LockPath(const std::string& install_dir);

// True when the folder two levels above `exec_path` holds a ".install" folder.
bool Possible(lib::fs::FileSystem& fs, const std::string& exec_path);

// Puts the new executable at `target` with `mode`; the artifact's download in the program.
using Fetcher = std::function<lib::errors::Error(const std::string& target, mode_t mode)>;

struct UpdateParams {
  std::string exec_path;
  lib::fs::FileSystem* fs = nullptr;
  Fetcher fetch;
  framework::Logger* logger = nullptr;
};

// Replaces the installation of `params.exec_path` by the fetched release. Serialised by the lock
// file: a second update fails at once with "another tqp update is already running (lock file:
// <path>)".
lib::errors::Error PerformUpdate(const framework::Context& ctx, const UpdateParams& params);

// The fetcher that downloads `artifact` (progress on `err` when `progress`).
Fetcher DownloadFetcher(const framework::Context& ctx, Artifact artifact, std::ostream& err,
                        bool progress);

// Puts the backup in place of the installation of `exec_path`; the replaced one goes to
// I/.install/.trash.
lib::errors::Error Restore(lib::fs::FileSystem& fs, const std::string& exec_path);

}  // namespace tq::components
