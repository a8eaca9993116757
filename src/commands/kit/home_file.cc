#include "commands/kit/home_file.h"

#include "commands/kit/run_services.h"
#include "lib/errors/client_error.h"
#include "lib/fs/atomic_write.h"
#include "lib/fs/path.h"

namespace tq::commands::kit {

namespace errors = lib::errors;

std::string HomeDirOf(framework::Dependencies* deps) {
  RunServices* run = ServicesOf(deps);
  return run != nullptr ? run->HomeDir() : "";
}

errors::Result<std::string> HomePathIn(std::string_view home_dir, std::string_view path) {
  if (lib::fs::IsAbs(path)) return std::string(path);
  if (home_dir.empty()) return errors::ClientErrorf("home directory is not set");
  return lib::fs::Join({home_dir, path});
}

errors::Result<std::string> HomePath(framework::Dependencies* deps, std::string_view path) {
  if (lib::fs::IsAbs(path)) return std::string(path);
  return HomePathIn(HomeDirOf(deps), path);
}

errors::Error SaveHomeFile(framework::Dependencies* deps, std::string_view path,
                           std::string_view data) {
  auto full = HomePath(deps, path);
  if (!full.ok()) return errors::ClientWithMessage(full.error(), "could not detect home path");
  lib::fs::FileSystem& fs = deps->Filesystem();
  if (errors::Error err = fs.MkdirAll(lib::fs::Dir(*full), 0700)) {
    return errors::ClientWithMessage(err, "could not create directory for home file");
  }
  // Keys live here: the file is replaced whole and ends 0600 even when an
  // older copy had a wider mode.
  if (errors::Error err = lib::fs::WriteFileAtomic(fs, *full, data, 0600)) {
    return errors::ClientWithMessage(err, "could not save home file");
  }
  return nullptr;
}

}  // namespace tq::commands::kit
