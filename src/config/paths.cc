#include "config/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "lib/errors/os_errors.h"
#include "lib/fs/path.h"

namespace tq::config {

using lib::errors::Errorf;

lib::errors::Result<std::string> UserHomeDir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::string(home);
  }
  lib::errors::Error env_err = lib::errors::New("$HOME is not defined");
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? size : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
  if (rc == 0 && found != nullptr && found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::string(found->pw_dir);
  }
  lib::errors::Error user_err =
      rc != 0 ? Errorf("user: lookup userid %d: %w", static_cast<int>(getuid()),
                       lib::errors::NewErrnoError(rc))
              : Errorf("user: unknown userid %d", static_cast<int>(getuid()));
  return Errorf("%s; %s", env_err.Text(), user_err.Text());
}

lib::errors::Result<std::string> DefaultConfigPath() {
  auto home = UserHomeDir();
  if (!home.ok()) return home.error();
  return lib::fs::Join({*home, kHomeConfigPath});
}

}  // namespace tq::config
