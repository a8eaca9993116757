#include "components/cred_helper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "components/install.h"
#include "lib/errors/os_errors.h"
#include "lib/fs/path.h"

namespace tq::components {

std::string CredHelperScript() {
  return "#!/bin/sh\n"
         "# Path to tq executable (by default from the same directory)\n"
         "if [ -z \"$TQ\" ]; then\n"
         "  TQ=\"$(dirname \"$0\")/tq\"\n"
         "fi\n"
         "\n"
         "# fallback to tq from PATH if not set explicitly and doesn't exist in the same "
         "directory\n"
         "if [ ! -e \"$TQ\" ]; then\n"
         "  TQ=tq\n"
         "fi\n"
         "\n"
         "exec \"$TQ\" --no-user-output container docker-credential \"$@\"\n";
}

lib::errors::Result<std::string> WriteCredHelper(const std::string& bin_dir) {
  const std::string path = lib::fs::Join({bin_dir, kCredHelperName});
  const std::string script = CredHelperScript();
  lib::errors::Error err;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) {
    err = lib::errors::NewPathError("open", path, errno);
  } else {
    // Not group-writable even when an older file was: docker runs it.
    if (::fchmod(fd, 0755) != 0) err = lib::errors::NewPathError("chmod", path, errno);
    if (!err && ::write(fd, script.data(), script.size()) != static_cast<ssize_t>(script.size())) {
      err = lib::errors::NewPathError("write", path, errno);
    }
    if (::close(fd) != 0 && !err) err = lib::errors::NewPathError("close", path, errno);
  }
  if (err) return lib::errors::Errorf("unable to write to file: %v", err);
  return path;
}

lib::errors::Result<std::string> GenerateCredHelper() {
  auto bin = BinPath();
  if (!bin.ok()) return bin.error();
  return WriteCredHelper(*bin);
}

}  // namespace tq::components
